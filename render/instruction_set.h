#pragma once
// Which paths of the turning core are compiled. Each SSE2 path has a plain
// C++ one beside it that gives the very same results; the build's option
// RUOTA_PORTABLE (a compile definition of render/, 0 or 1) compiles the
// plain ones on any machine, so that they are built and tested here too.
// Machines without SSE2 get the plain paths in any case.

#if defined(__SSE2__) && !RUOTA_PORTABLE
#define RUOTA_SSE2 1
#include <emmintrin.h>
#else
#define RUOTA_SSE2 0
#endif
