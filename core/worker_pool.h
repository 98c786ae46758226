// A fixed set of threads that run submitted tasks in submission order. A pool lives for one generation; its
// owner waits for the tasks' futures and then shuts it down. Thread-safe.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace tape {

// min(max_workers, per_processor x processors); 4 when the number of processors is unknown (0).
[[nodiscard]] std::size_t pool_workers(unsigned processors, unsigned per_processor,
                                       std::size_t max_workers = 8);

class WorkerPool {
 public:
  // REQUIRES: workers >= 1.
  explicit WorkerPool(std::size_t workers);
  // shutdown().
  ~WorkerPool();

  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The future reports the task's exception, if any; a dropped task's future throws std::future_error.
  std::future<void> submit(std::function<void()> task);

  // Drops the tasks that have not started; running tasks go on.
  void drop_pending();

  // Runs every task still queued, waits for the running ones and ends the threads. Idempotent.
  void shutdown();

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::packaged_task<void()>> queue_;  // Guarded by mutex_
  bool closing_ = false;                          // Guarded by mutex_
  std::vector<std::thread> threads_;
};

}  // namespace tape
