/*
 * Spreads the drawing of numbered frames over worker threads while the calling thread takes the
 * results in order. Both sides meet in one table of slots under a mutex: a worker claims a free
 * slot and the next frame number together, draws with the lock released, then marks the slot
 * ready. The caller waits for the slot that holds the frame now due, takes it unlocked and frees
 * the slot. Both kinds of waiter share one condition variable, hence notify_all throughout.
 */
#include "frame_pipeline.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace {

constexpr int kFree = -1;

struct Shared {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<int> frameIn;  // per slot: the frame drawn or being drawn there, or kFree
  std::vector<bool> ready;   // per slot: its frame is drawn
  int next = 0;              // the next frame to give a worker
  bool stop = false;
  std::exception_ptr failure;
};

void Work(const FramePipeline& pipeline, Shared& shared, int worker) {
  for (;;) {
    int slot = 0, frame = 0;
    {
      std::unique_lock<std::mutex> lock(shared.mutex);
      shared.changed.wait(lock, [&] {
        return shared.stop || shared.next >= pipeline.frames ||
               std::find(shared.frameIn.begin(), shared.frameIn.end(), kFree) != shared.frameIn.end();
      });
      if (shared.stop || shared.next >= pipeline.frames) return;
      slot = static_cast<int>(std::find(shared.frameIn.begin(), shared.frameIn.end(), kFree) - shared.frameIn.begin());
      // Ascending claims keep the due frame from being shut out: with 4 slots and frame 0 due,
      // full slots hold 0 to 3.
      frame = shared.next++;
      shared.frameIn[static_cast<size_t>(slot)] = frame;
      // A reused slot still says ready from its last frame; left so, the caller would take this
      // one half drawn.
      shared.ready[static_cast<size_t>(slot)] = false;
    }
    try {
      pipeline.draw(worker, slot, frame);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(shared.mutex);
      // Only the first exception is kept; one that left the thread's function would end the
      // process.
      if (!shared.failure) shared.failure = std::current_exception();
      shared.stop = true;
      shared.changed.notify_all();
      return;
    }
    const std::lock_guard<std::mutex> lock(shared.mutex);
    shared.ready[static_cast<size_t>(slot)] = true;
    shared.changed.notify_all();
  }
}

}  // namespace

bool RunFramePipeline(const FramePipeline& pipeline) {
  if (pipeline.workers <= 1 || pipeline.frames <= 1) {
    for (int frame = 0; frame < pipeline.frames; ++frame) {
      pipeline.draw(0, 0, frame);
      if (!pipeline.take(0, frame)) return false;
    }
    return true;
  }
  Shared shared;
  const int slots = std::max(pipeline.frameSlots, pipeline.workers);
  shared.frameIn.assign(static_cast<size_t>(slots), kFree);
  shared.ready.assign(static_cast<size_t>(slots), false);
  // The threads end with this, whichever way the loop below is left.
  struct Threads {
    Shared& shared;
    std::vector<std::thread> running;
    // Also runs when starting a thread throws: destroying a std::thread that is still joinable
    // would terminate the program.
    ~Threads() {
      {
        const std::lock_guard<std::mutex> lock(shared.mutex);
        shared.stop = true;
      }
      shared.changed.notify_all();
      for (std::thread& thread : running) thread.join();
    }
  };
  bool whole = true;
  {
    Threads threads{shared, {}};
    for (int worker = 0; worker < pipeline.workers; ++worker) {
      threads.running.emplace_back([&pipeline, &shared, worker] { Work(pipeline, shared, worker); });
    }
    for (int frame = 0; frame < pipeline.frames && whole; ++frame) {
      size_t slot = 0;
      {
        std::unique_lock<std::mutex> lock(shared.mutex);
        const auto drawn = [&] {
          for (slot = 0; slot < shared.frameIn.size(); ++slot) {
            if (shared.frameIn[slot] == frame && shared.ready[slot]) return true;
          }
          return false;
        };
        shared.changed.wait(lock, [&] { return shared.failure != nullptr || drawn(); });
        // A failure wins even when the due frame is ready, so that frame is not taken.
        if (shared.failure) break;
      }
      whole = pipeline.take(static_cast<int>(slot), frame);
      {
        const std::lock_guard<std::mutex> lock(shared.mutex);
        shared.frameIn[slot] = kFree;
      }
      shared.changed.notify_all();
    }
  }
  // Read without the lock, as the block above has joined every thread. A failed draw is thrown
  // even if `take` had already stopped the loop.
  if (shared.failure) std::rethrow_exception(shared.failure);
  return whole;
}

int DrawingThreads(int most) {
  int processors = static_cast<int>(std::thread::hardware_concurrency());
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) processors = CPU_COUNT(&set);
#endif
  // An unknown processor count of 0 becomes 1; the inner max keeps the upper bound from falling
  // below the lower, which std::clamp forbids.
  return std::clamp(processors, 1, std::max(most, 1));
}
