#include "band_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// One call's bands. Its counters of threads are the pool's mutex's.
struct Job {
  Job(void (*work)(void*, int64_t), void* with, int64_t count, int wanted)
      : run(work), context(with), bands(count), helpers(wanted) {}

  void (*run)(void*, int64_t);
  void* context;
  int64_t bands;
  std::atomic<int64_t> next{0};  // the next band to take
  int helpers;                   // threads of the pool it may take
  int joined = 0;                // that came to it
  int working = 0;               // that are on it now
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
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  void Run(Job& job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job.helpers = Grow(job.helpers);
      if (job.helpers > 0) jobs_.push_back(&job);
    }
    for (int k = 0; k < job.helpers; ++k) wake_.notify_one();
    Take(job);
    std::unique_lock<std::mutex> lock(mutex_);
    Drop(job);
    left_.wait(lock, [&job] { return job.working == 0; });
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
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      Job* job = nullptr;
      wake_.wait(lock, [this, &job] { return stopping_ || (job = Open()) != nullptr; });
      if (stopping_) return;
      ++job->joined;
      ++job->working;
      lock.unlock();
      Take(*job);
      lock.lock();
      Drop(*job);  // no band left: no other thread need come
      if (--job->working == 0) left_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;  // a job came, or the pool stops
  std::condition_variable left_;  // a job's last thread of the pool left it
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
