// How far a generation has come, for a window that shows it: the generation's workers add the work they have
// done and the work they found they must do, and the UI thread reads the fraction whenever it likes. Work is
// counted in grid cells written: a document's cells once for its HTML and once more for its PDF. Thread-safe,
// without locks.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace tape {

class JobProgress {
 public:
  // More work found: `cells` cells to write.
  void add_work(std::int64_t cells) { total_.fetch_add(cells, std::memory_order_relaxed); }

  // `cells` of it written.
  void add_done(std::int64_t cells) { done_.fetch_add(cells, std::memory_order_relaxed); }

  [[nodiscard]] std::int64_t work() const { return total_.load(std::memory_order_relaxed); }
  [[nodiscard]] std::int64_t done() const { return done_.load(std::memory_order_relaxed); }

  // Done over found, from 0 to 1; 0 while nothing is known yet.
  [[nodiscard]] double fraction() const {
    const std::int64_t total = total_.load(std::memory_order_relaxed);
    if (total <= 0) return 0;
    const std::int64_t done = done_.load(std::memory_order_relaxed);
    return std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0);
  }

 private:
  std::atomic<std::int64_t> total_{0};
  std::atomic<std::int64_t> done_{0};
};

// Counts the cells one worker writes and hands them on in batches, so that the shared counters are touched
// once per thousand cells. Not thread-safe: one per worker. `progress` may be null.
class CellCounter {
 public:
  explicit CellCounter(JobProgress* progress) : progress_(progress) {}
  ~CellCounter() { flush(); }
  CellCounter(const CellCounter&) = delete;
  CellCounter& operator=(const CellCounter&) = delete;

  void add(std::int64_t cells = 1) {
    pending_ += cells;
    if (pending_ >= BATCH) flush();
  }

  void flush() {
    if (progress_ && pending_ > 0) progress_->add_done(pending_);
    pending_ = 0;
  }

 private:
  static constexpr std::int64_t BATCH = 1024;
  JobProgress* const progress_;
  std::int64_t pending_ = 0;
};

}  // namespace tape
