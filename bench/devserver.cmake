# The devserver bench drives the stand-in server's library over HTTP.
target_link_libraries(zem_bench_${name} PRIVATE zem_devserver_lib)
