#pragma once
// Which paths of the turning core are compiled, and which the true turns
// take.
//
// The remap and its tables (remap.cpp, offset_tables.cpp) choose at compile
// time: each SSE2 path has a plain C++ one beside it that gives the very
// same results; the build's option RUOTA_PORTABLE (a compile definition of
// render/, 0 or 1) compiles the plain ones on any machine, so that they are
// built and tested here too. Machines without SSE2 get the plain paths in
// any case.
//
// The true turns (exact_turn.h, filtered_turn.h) have up to three paths,
// TurnPath below, all compiled into one build and all giving the very same
// bytes:
//
// - plain C++, in every build;
// - SSE2, where the compiler targets it (every x86-64 build), but for
//   RUOTA_PORTABLE;
// - AVX2, in the same builds, as functions of their own compiled for it
//   (__attribute__((target("avx2")))), so that the build's baseline stays
//   x86-64 and SSE2: they are taken only on a processor that has AVX2, as
//   __builtin_cpu_supports tells once, the first time a turn asks.
//
// A turn takes the fastest path the build and the processor have
// (FastestTurnPath); turn_paths.h gives each path's own entry, through
// which the tests hold every path this machine can run to the same bytes.
// Qt's own drawImage chooses its AVX2 paths at run time the same way, so
// that the turns are measured against it on equal terms.

#if defined(__SSE2__) && !RUOTA_PORTABLE
#define RUOTA_SSE2 1
#include <emmintrin.h>
#else
#define RUOTA_SSE2 0
#endif

#if RUOTA_SSE2 && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define RUOTA_AVX2 1
#include <immintrin.h>
// For a function of an AVX2 path, and for every helper it inlines.
#define RUOTA_AVX2_FUNCTION __attribute__((target("avx2")))
#define RUOTA_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline
#else
#define RUOTA_AVX2 0
#endif

enum class TurnPath {
  kPlain,
  kSse2,
  kAvx2,
};

// Whether this build has the path and this processor can run it.
bool CanTake(TurnPath path);

// The fastest path that this build has and this processor runs.
TurnPath FastestTurnPath();
