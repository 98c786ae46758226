// How far a job has come, for a window that shows it: the job's workers add the work they have done and the
// work they found they must do, step by step, and the UI thread reads which step the job is in and how far
// that step is whenever it likes. Thread-safe, without locks.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tape {

// The steps of a job, in order, each counted on its own: the cells of its documents, the cells of their print
// files, (for a repair) the pages of its print file read back, and (for a print) the pages handed to the
// printer.
enum class JobStep { documents, print_files, read_back, printing };
inline constexpr std::size_t JOB_STEP_COUNT = 4;

class JobProgress {
 public:
  // More work found for `step`: `units` more to do.
  void add_work(std::int64_t units, JobStep step = JobStep::documents) {
    at(step).total.fetch_add(units, std::memory_order_relaxed);
  }

  // `units` of `step` done.
  void add_done(std::int64_t units, JobStep step = JobStep::documents) {
    at(step).done.fetch_add(units, std::memory_order_relaxed);
  }

  // The work found and done, over every step.
  [[nodiscard]] std::int64_t work() const { return sum(&Counts::total); }
  [[nodiscard]] std::int64_t done() const { return sum(&Counts::done); }

  // The step the job is in: the first, in order, with work found and not all done; once every step found is
  // done, the last of them; the documents while nothing is known yet.
  [[nodiscard]] JobStep step() const {
    std::size_t last_found = 0;
    for (std::size_t k = 0; k < JOB_STEP_COUNT; ++k) {
      const std::int64_t total = steps_[k].total.load(std::memory_order_relaxed);
      if (total <= 0) continue;
      if (steps_[k].done.load(std::memory_order_relaxed) < total) return static_cast<JobStep>(k);
      last_found = k;
    }
    return static_cast<JobStep>(last_found);
  }

  // Done over found in `step`, from 0 to 1; 0 while nothing is known of it.
  [[nodiscard]] double fraction(JobStep step) const {
    const Counts& counts = at(step);
    const std::int64_t total = counts.total.load(std::memory_order_relaxed);
    if (total <= 0) return 0;
    const std::int64_t done = counts.done.load(std::memory_order_relaxed);
    return std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0);
  }

 private:
  struct Counts {
    std::atomic<std::int64_t> total{0};
    std::atomic<std::int64_t> done{0};
  };

  [[nodiscard]] Counts& at(JobStep step) { return steps_[static_cast<std::size_t>(step)]; }
  [[nodiscard]] const Counts& at(JobStep step) const { return steps_[static_cast<std::size_t>(step)]; }
  [[nodiscard]] std::int64_t sum(std::atomic<std::int64_t> Counts::*member) const {
    std::int64_t total = 0;
    for (const Counts& counts : steps_) total += (counts.*member).load(std::memory_order_relaxed);
    return total;
  }

  std::array<Counts, JOB_STEP_COUNT> steps_;
};

// Counts the cells one worker writes in one step and hands them on in batches, so that the shared counters
// are touched once per thousand cells. Not thread-safe: one per worker. `progress` may be null.
class CellCounter {
 public:
  explicit CellCounter(JobProgress* progress, JobStep step = JobStep::documents)
      : progress_(progress), step_(step) {}
  ~CellCounter() { flush(); }
  CellCounter(const CellCounter&) = delete;
  CellCounter& operator=(const CellCounter&) = delete;

  void add(std::int64_t cells = 1) {
    pending_ += cells;
    if (pending_ >= BATCH) flush();
  }

  void flush() {
    if (progress_ && pending_ > 0) progress_->add_done(pending_, step_);
    pending_ = 0;
  }

 private:
  static constexpr std::int64_t BATCH = 1024;
  JobProgress* const progress_;
  const JobStep step_;
  std::int64_t pending_ = 0;
};

}  // namespace tape
