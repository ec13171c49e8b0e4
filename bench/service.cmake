# The service bench serves a real MailService over the bridge, with the stand-in server behind it,
# and measures the serve-mode program itself.
target_link_libraries(zem_bench_service PRIVATE zem_bridge zem_mailservice zem_platform_linux zem_devserver_lib PkgConfig::HTTPLIB)
target_compile_definitions(zem_bench_service PRIVATE ZEM_MAIL_PROGRAM="$<TARGET_FILE:zem-mail>")
add_dependencies(zem_bench_service zem-mail)
