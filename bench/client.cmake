# The client bench fetches from the scripted loopback server of the client tests.
target_sources(zem_bench_client PRIVATE ${CMAKE_SOURCE_DIR}/desktop/core/client/scripted_server.cpp)
target_link_libraries(zem_bench_client PRIVATE PkgConfig::HTTPLIB)
