# Windows specifics that follow the dependency lookup (the windows-cross preset).

add_compile_options("SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/windows_prelude.h")
# PE objects hold at most 32,767 sections unless told otherwise; the larger test files need more.
add_compile_options(-Wa,-mbig-obj)

# The static libraries name none of the system libraries they call.
set_property(TARGET OpenSSL::Crypto APPEND PROPERTY INTERFACE_LINK_LIBRARIES ws2_32 crypt32 bcrypt user32 advapi32)
set_property(TARGET PkgConfig::HTTPLIB APPEND PROPERTY INTERFACE_LINK_LIBRARIES ws2_32 mswsock)

option(ZEM_WEBVIEW2 "Build the desktop window (needs the WebView2 SDK, not written yet)" OFF)
if(ZEM_WEBVIEW2)
  message(FATAL_ERROR "The WebView2 window is not part of this build yet; see docs/windows.md")
endif()

if(ZEM_BUILD_TESTS)
  # A Wine process start costs more than most tests, so each suite is one test: all its cases in one
  # process, reported with gtest's own counts.
  function(gtest_discover_tests target)
    cmake_parse_arguments(arg "" "TEST_FILTER;DISCOVERY_MODE" "PROPERTIES" ${ARGN})
    set(filter)
    if(arg_TEST_FILTER)
      set(filter "--gtest_filter=${arg_TEST_FILTER}")
    endif()
    add_test(NAME ${target} COMMAND ${target} --gtest_brief=1 ${filter})
    if(arg_PROPERTIES)
      set_tests_properties(${target} PROPERTIES ${arg_PROPERTIES})
    endif()
  endfunction()
endif()
