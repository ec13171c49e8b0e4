// Included first in every file of the Windows build (cmake/windows.cmake). windows.h defines macros that
// rename functions to their A or W forms; where a name of ours is one of them, a file that sees the macro
// and a file that does not would disagree on the name. The headers are read once here and the macros
// that meet names of ours are removed; the platform code calls the W functions by their own names.
#pragma once

#ifdef __cplusplus
#include <winsock2.h>
#include <windows.h>

#undef CreateEvent
#endif
