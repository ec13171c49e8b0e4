# Toolchain for 64-bit Windows from Linux: Debian's MinGW-w64 (posix threads) and the dependencies that
# scripts/windows/deps.sh builds from Debian's sources. Programs and tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT ZEM_WINDOWS_DEPS AND DEFINED ENV{ZEM_WINDOWS_DEPS})
  set(ZEM_WINDOWS_DEPS "$ENV{ZEM_WINDOWS_DEPS}")
endif()
if(NOT ZEM_WINDOWS_DEPS)
  message(FATAL_ERROR "ZEM_WINDOWS_DEPS is not set: run scripts/windows/deps.sh (make windows does)")
endif()
set(ZEM_WINDOWS_DEPS "${ZEM_WINDOWS_DEPS}" CACHE PATH "Prefix of the cross-built dependencies")

set(CMAKE_FIND_ROOT_PATH ${ZEM_WINDOWS_DEPS} /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} "${ZEM_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(OPENSSL_USE_STATIC_LIBS TRUE)

# Windows 10 and later. Static runtime, so the programs need no DLL beside them.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Build-time tools (the asset embedder, the type check) and the tests run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/windows/wine-run.sh")
