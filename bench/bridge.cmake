target_link_libraries(zem_bench_bridge PRIVATE zem_bridge PkgConfig::HTTPLIB)
