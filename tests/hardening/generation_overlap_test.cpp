// Generations that overlap, and generations stopped while they run, which is what closing a window does to
// its running generations. At the level of the generation functions, so that ThreadSanitizer sees every
// thread that shares something: the old-tape drawing cache, the output folder, the pools and the stop
// requests.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <latch>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "../support/code_folder.h"
#include "failures.h"
#include "fault_support.h"
#include "new_tape_entry.h"
#include "new_tape_generation.h"
#include "old_tape_entry.h"
#include "old_tape_generation.h"
#include "tape_arithmetic.h"
#include "worker_pool.h"

namespace tape {
namespace {

namespace fs = std::filesystem;
using testing_support::folder_listing;
using testing_support::PageGate;
using testing_support::read_text;
using testing_support::TempFolder;
using testing_support::write_code_pages;

using testing_support::Kind;
using testing_support::tape_kind;

struct Job {
  Kind kind;
  TapeRange request;
  std::string file_name;
  std::int64_t segments = 1;  // documents a new tape writes
};

void run(const Job& job, const fs::path& code_folder, const fs::path& out, std::stop_token stop = {}) {
  tape_kind(job.kind).generate(GenerationJob{job.request, out / job.file_name, out, code_folder}, {},
                               std::move(stop));
}

class OverlapTest : public testing::Test {
 protected:
  OverlapTest() : out_("overlap_out"), ref_("overlap_ref") {}
  ~OverlapTest() override { testing::internal::GetCapturedStdout(); }

  void SetUp() override { testing::internal::CaptureStdout(); }

  // Segment k of the job's document as one generation alone writes it from other pages into another folder.
  std::string reference(const Job& job, std::int64_t segment = 1) {
    const fs::path document = new_tape::segment_path(ref_.path() / job.file_name, segment);
    if (!fs::exists(document)) run(job, testing_support::shared_code_pages(), ref_.path());
    return read_text(document);
  }

  // Starts every job on a thread of its own at the same moment and waits for all.
  void run_together(const std::vector<Job>& jobs) {
    std::latch start(static_cast<std::ptrdiff_t>(jobs.size()));
    std::vector<std::string> failures(jobs.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        try {
          run(jobs[i], testing_support::shared_code_pages(), out_.path());
        } catch (const std::exception& e) {
          failures[i] = e.what();
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    for (std::size_t i = 0; i < jobs.size(); ++i) EXPECT_EQ(failures[i], "") << jobs[i].file_name;
  }

  void expect_documents_match(const Job& job) {
    for (std::int64_t k = 1; k <= job.segments; ++k) {
      EXPECT_EQ(read_text(new_tape::segment_path(out_.path() / job.file_name, k)), reference(job, k))
          << job.file_name << " segment " << k;
    }
  }

  TempFolder out_;
  TempFolder ref_;
};

// Parent tapes with two code books and a sub-tape, two of each at once, all through one cache of one folder;
// a new tape alongside writes into the same output folder.
TEST_F(OverlapTest, GenerationsOfBothKindsRunTogether) {
  const std::vector<Job> jobs = {
      {Kind::old_tape, {0, 20, 20}, "parent_a.html"},   {Kind::old_tape, {0, 20, 20}, "parent_b.html"},
      {Kind::old_tape, {5, 10, 20}, "sub_a.html"},      {Kind::old_tape, {5, 10, 20}, "sub_b.html"},
      {Kind::old_tape, {0, 10, 10}, "smaller_a.html"},  {Kind::old_tape, {0, 10, 10}, "smaller_b.html"},
      {Kind::new_tape, {0, 101, 101}, "new_a.html", 2}, {Kind::new_tape, {99, 201, 201}, "new_b.html", 2},
  };
  run_together(jobs);
  for (const Job& job : jobs) expect_documents_match(job);
}

// Two new tapes at once to the same file name: each segment document is one of the two whole documents, never
// a mix.
TEST_F(OverlapTest, NewTapesToTheSameFileNameNeverMix) {
  const Job job{Kind::new_tape, {0, 101, 101}, "same.html", 2};
  run_together({job, job});
  expect_documents_match(job);
  EXPECT_EQ(folder_listing(out_.path()), "same.html same_part2.html");
}

// A stop request (the window closing) while another generation of the same folder runs. The stopped one ends
// with GenerationStopped, or had already finished; either way any document it left is whole (an old tape
// stopped leaves none), and the other generation is untouched by it.
TEST_F(OverlapTest, StoppingOneGenerationSparesTheOtherSharingTheCache) {
  for (const Kind kind : {Kind::old_tape, Kind::new_tape}) {
    const std::string suffix = kind == Kind::old_tape ? "_old.html" : "_new.html";
    const Job stopped{kind, {0, 20, 20}, "stopped" + suffix};
    const Job other{kind, {0, 20, 20}, "other" + suffix};
    bool was_stopped = false;
    std::string other_failure = "not run";
    {
      std::latch start(3);
      std::jthread stopped_thread([&](std::stop_token stop) {
        start.arrive_and_wait();
        try {
          run(stopped, testing_support::shared_code_pages(), out_.path(), stop);
        } catch (const GenerationStopped&) {
          was_stopped = true;
        }
      });
      std::jthread other_thread([&] {
        start.arrive_and_wait();
        try {
          run(other, testing_support::shared_code_pages(), out_.path());
          other_failure.clear();
        } catch (const std::exception& e) {
          other_failure = e.what();
        }
      });
      start.arrive_and_wait();
      stopped_thread.request_stop();
    }
    EXPECT_EQ(other_failure, "");
    EXPECT_EQ(read_text(out_.path() / other.file_name), reference(other));
    const fs::path stopped_document = out_.path() / stopped.file_name;
    if (was_stopped && kind == Kind::old_tape) {
      EXPECT_FALSE(fs::exists(stopped_document));
    } else if (!was_stopped || fs::exists(stopped_document)) {
      EXPECT_EQ(read_text(stopped_document), reference(stopped));
    }
  }
}

// Closing the window while its old-tape generation reads the pages: the generation, held at its first pages,
// is asked to stop and then let go; it writes nothing at all.
TEST_F(OverlapTest, ClosedWindowStopsAnOldTapeGenerationBeforeItWrites) {
  const Job job{Kind::old_tape, {0, 1, 1}, "closed.html"};
  const TempFolder codes("overlap_gated_codes");
  write_code_pages(codes.path(), 1, codebook_size_for_end(1));
  const std::size_t workers = pool_workers(std::thread::hardware_concurrency(), 1);
  const CodeRows rows = code_rows_slice(codebook_size_for_end(1), 0, column_index(1));
  std::vector<std::int64_t> first_reads;
  for (const std::int32_t code : rows.row1) {
    if (first_reads.size() < workers &&
        std::find(first_reads.begin(), first_reads.end(), code) == first_reads.end()) {
      first_reads.push_back(code);
    }
  }
  std::vector<std::unique_ptr<PageGate>> gates;
  for (const std::int64_t code : first_reads) {
    gates.push_back(std::make_unique<PageGate>(codes.path() / ("im" + std::to_string(code) + ".html")));
  }
  bool was_stopped = false;
  {
    // Like a window's runner: the worker's owner requests stop and joins it when it goes away.
    std::jthread worker([&](std::stop_token stop) {
      try {
        run(job, codes.path(), out_.path(), stop);
      } catch (const GenerationStopped&) {
        was_stopped = true;
      }
    });
    for (const auto& gate : gates) ASSERT_TRUE(gate->wait_until_reached());
    worker.request_stop();
    for (const auto& gate : gates) gate->release();
  }
  EXPECT_TRUE(was_stopped);
  EXPECT_EQ(folder_listing(out_.path()), "");
}

// Closing the window while a new tape of five segments is written: segments not yet started are dropped, the
// one held at its first page stops at its next look at the stop and leaves no document, and no document is
// left half written.
TEST_F(OverlapTest, ClosedWindowStopsRunningNewTapeSegmentsWithoutHalfDocuments) {
  const Job job{Kind::new_tape, {0, 500, 500}, "closed.html", 5};
  const TempFolder codes("overlap_gated_codes");
  write_code_pages(codes.path(), 1, new_tape::NEW_TAPE_BOOK_SIZE);
  const std::int64_t first_code = code_rows_slice(new_tape::NEW_TAPE_BOOK_SIZE, 0, 1).row1[0];
  PageGate gate(codes.path() / ("im" + std::to_string(first_code) + ".html"));
  bool was_stopped = false;
  {
    std::jthread worker([&](std::stop_token stop) {
      try {
        run(job, codes.path(), out_.path(), stop);
      } catch (const GenerationStopped&) {
        was_stopped = true;
      }
    });
    // Past the read that compares the drawings, to the one of segment 1's first cell.
    ASSERT_TRUE(gate.wait_until_reached(1));
    worker.request_stop();
    gate.release();
  }
  EXPECT_TRUE(was_stopped);
  // Segment k of a tape from 0 m is the tape from 100 (k - 1) to 100 k m: same columns, same labels.
  const auto segment_reference = [&](std::int64_t k) {
    const double start = 100.0 * static_cast<double>(k - 1);
    return reference(
        {Kind::new_tape, {start, start + 100, start + 100}, "segment" + std::to_string(k) + ".html"});
  };
  EXPECT_FALSE(fs::exists(out_.path() / job.file_name));
  for (std::int64_t k = 2; k <= job.segments; ++k) {
    const fs::path document = new_tape::segment_path(out_.path() / job.file_name, k);
    if (fs::exists(document)) {
      EXPECT_EQ(read_text(document), segment_reference(k)) << "segment " << k;
    }
  }
  EXPECT_EQ(folder_listing(out_.path()).find(".tmp"), std::string::npos) << folder_listing(out_.path());
}

}  // namespace
}  // namespace tape
