#pragma once
// The threads that the true turns spread a frame's bands of rows over: a
// pool made the first time a turn asks for more than one thread, grown to
// the most asked for (at most one fewer than the processor's threads), and
// kept for the program's life, so that a frame does not pay for starting
// threads (tens of microseconds each, more on a loaded machine).
//
// The calling thread works too, and takes a band at a time as the pool's
// threads do, each the next one left, until none is: so the work is done
// whether or not a thread of the pool comes, and a thread that the system
// holds back holds up no more than the band it took. Several threads may
// spread work at once; each waits only for its own.

#include <cstdint>
#include <type_traits>

// `run(context, band)` for every band from 0 to bands - 1, each once, over
// the calling thread and up to threads - 1 of the pool's; returns when all
// are done. With threads 1, or a single band, all on the calling thread.
void RunBands(int threads, int64_t bands, void (*run)(void*, int64_t), void* context);

// The same for a callable `work(band)`.
template <typename Work>
void InBands(int threads, int64_t bands, Work&& work) {
  using Callable = std::remove_reference_t<Work>;
  RunBands(
      threads, bands, [](void* context, int64_t band) { (*static_cast<Callable*>(context))(band); },
      const_cast<void*>(static_cast<const void*>(&work)));
}
