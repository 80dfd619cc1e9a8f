#include "band_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// Waking a thread that sleeps on a condition variable takes the system
// tens of microseconds, and on a loaded machine it may run the thread much
// later: a frame's two jobs (the first pass, then the last two) would each
// wait for that twice, once for the pool's threads to come and once for the
// caller to be told they are done. So a thread that has just finished
// looks out a little while before it sleeps: the pool's threads for the
// next job, the caller for its helpers to finish.

namespace {

// How long a thread looks out before it sleeps.
constexpr auto kLookOut = std::chrono::microseconds(50);

// `done()` becoming true within kLookOut, looked at over and over.
template <typename Done>
bool SoonTrue(Done done) {
  const auto until = std::chrono::steady_clock::now() + kLookOut;
  for (int k = 1;; ++k) {
    if (done()) return true;
    if (k % 64 == 0 && std::chrono::steady_clock::now() > until) return false;
  }
}

// One call's bands. Who joined it is the pool's mutex's.
struct Job {
  Job(void (*work)(void*, int64_t), void* with, int64_t count, int wanted)
      : run(work), context(with), bands(count), helpers(wanted) {}

  void (*run)(void*, int64_t);
  void* context;
  int64_t bands;
  std::atomic<int64_t> next{0};  // the next band to take
  int helpers;                   // threads of the pool it may take
  int joined = 0;                // that came to it
  std::atomic<int> working{0};   // that are on it now
};

// Bands of `job`, one at a time, until none is left.
void Take(Job& job) {
  for (int64_t band = job.next.fetch_add(1, std::memory_order_relaxed); band < job.bands;
       band = job.next.fetch_add(1, std::memory_order_relaxed)) {
    job.run(job.context, band);
  }
}

class Pool {
 public:
  static Pool& Shared() {
    static Pool pool;
    return pool;
  }

  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      posted_.fetch_add(1, std::memory_order_release);
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  void Run(Job& job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job.helpers = Grow(job.helpers);
      if (job.helpers > 0) {
        jobs_.push_back(&job);
        posted_.fetch_add(1, std::memory_order_release);
      }
    }
    for (int k = 0; k < job.helpers; ++k) wake_.notify_one();
    Take(job);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      Drop(job);  // no thread comes to it now: those on it are all that can be
    }
    const auto finished = [&job] { return job.working.load(std::memory_order_acquire) == 0; };
    if (SoonTrue(finished)) return;
    std::unique_lock<std::mutex> lock(mutex_);
    left_.wait(lock, finished);
  }

 private:
  Pool() = default;

  // Threads enough for `helpers`, as far as the processor has them; how
  // many the job may take.
  int Grow(int helpers) {
    static const int most = static_cast<int>(std::max(2u, std::thread::hardware_concurrency())) - 1;
    helpers = std::min(helpers, most);
    while (static_cast<int>(threads_.size()) < helpers) threads_.emplace_back([this] { Serve(); });
    return helpers;
  }

  // A job that wants another thread and has bands left.
  Job* Open() const {
    for (Job* job : jobs_) {
      if (job->joined < job->helpers && job->next.load(std::memory_order_relaxed) < job->bands) return job;
    }
    return nullptr;
  }

  void Drop(Job& job) {
    const auto at = std::find(jobs_.begin(), jobs_.end(), &job);
    if (at != jobs_.end()) jobs_.erase(at);
  }

  void Serve() {
    uint64_t seen = posted_.load(std::memory_order_acquire);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      Job* job = nullptr;
      if (!stopping_ && (job = Open()) == nullptr) {
        // Nothing to do: look out for the next job a little, then sleep.
        lock.unlock();
        SoonTrue([this, &seen] { return posted_.load(std::memory_order_acquire) != seen; });
        lock.lock();
        wake_.wait(lock, [this, &job] { return stopping_ || (job = Open()) != nullptr; });
      }
      if (stopping_) return;
      seen = posted_.load(std::memory_order_acquire);
      ++job->joined;
      job->working.fetch_add(1, std::memory_order_relaxed);
      lock.unlock();
      Take(*job);
      lock.lock();
      Drop(*job);  // no band left: no other thread need come
      if (job->working.fetch_sub(1, std::memory_order_acq_rel) == 1) left_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;  // a job came, or the pool stops
  std::condition_variable left_;  // a job's last thread of the pool left it
  std::atomic<uint64_t> posted_{0};  // jobs posted so far
  std::vector<Job*> jobs_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

}  // namespace

void RunBands(int threads, int64_t bands, void (*run)(void*, int64_t), void* context) {
  if (bands <= 0) return;
  if (threads <= 1 || bands == 1) {
    for (int64_t band = 0; band < bands; ++band) run(context, band);
    return;
  }
  Job job(run, context, bands, static_cast<int>(std::min<int64_t>(threads - 1, bands - 1)));
  Pool::Shared().Run(job);
}
