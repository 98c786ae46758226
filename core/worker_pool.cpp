/*
 * Runs submitted tasks on a fixed set of threads that share one queue under mutex_. Shutdown lets
 * the workers finish what is queued before joining them; calling drop_pending first discards the
 * tasks not yet started.
 */
#include "worker_pool.h"

#include <algorithm>

namespace tape {

std::size_t pool_workers(unsigned processors, unsigned per_processor, std::size_t max_workers) {
  if (processors == 0) return 4;
  return std::min<std::size_t>(max_workers, std::size_t{processors} * per_processor);
}

WorkerPool::WorkerPool(std::size_t workers) {
  threads_.reserve(workers);
  for (std::size_t i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() { shutdown(); }

std::future<void> WorkerPool::submit(std::function<void()> task) {
  std::packaged_task<void()> packaged(std::move(task));
  std::future<void> future = packaged.get_future();
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back(std::move(packaged));
  }
  wake_.notify_one();
  return future;
}

void WorkerPool::drop_pending() {
  std::deque<std::packaged_task<void()>> dropped;
  {
    const std::lock_guard lock(mutex_);
    dropped.swap(queue_);
  }
  // Destroying the unstarted tasks breaks their promises outside the lock.
}

void WorkerPool::shutdown() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the lock so that a worker between testing the condition and sleeping cannot miss
    // the wake-up.
    closing_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) {
    // Joined threads are skipped, so the destructor can follow an explicit shutdown.
    if (thread.joinable()) thread.join();
  }
}

void WorkerPool::work() {
  for (;;) {
    std::packaged_task<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return closing_ || !queue_.empty(); });
      if (queue_.empty()) return;  // closing, and nothing left to run
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    // Runs unlocked so that other workers can proceed; packaged_task stores an exception in the
    // future, keeping this thread alive.
    task();
  }
}

}  // namespace tape
