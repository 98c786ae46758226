// Faults injected into generations of both kinds: the output folder unwritable, replaced or gone, before or
// while the document is written; a code page deleted, unreadable or replaced while the pages are read; the
// disk full during the write. Each must end in the failure's own message (also printed as the progress line),
// with no crash, nothing half written at the output path or beside it, an earlier document intact, and a
// later generation that writes the right document again.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../support/code_folder.h"
#include "code_pipeline.h"
#include "drawing_text.h"
#include "failures.h"
#include "fault_support.h"
#include "new_tape_entry.h"
#include "new_tape_generation.h"
#include "old_tape_entry.h"
#include "paper.h"
#include "print_file.h"
#include "svg_tree.h"
#include "system_message.h"
#include "tape_arithmetic.h"
#include "tape_range.h"
#include "worker_pool.h"

namespace tape {
namespace {

namespace fs = std::filesystem;
using testing_support::AddressSpaceLimit;
using testing_support::FileSizeLimit;
using testing_support::folder_listing;
using testing_support::PageGate;
using testing_support::PermissionsBind;
using testing_support::read_text;
using testing_support::TempFolder;
using testing_support::write_code_pages;

using testing_support::Kind;
using testing_support::tape_kind;

std::string kind_name(Kind kind) { return kind == Kind::old_tape ? "old tape" : "new tape"; }

constexpr char EARLIER[] = "an earlier document";

struct Outcome {
  std::string failure;  // empty on success
  std::string printed;  // standard output
};

std::string page_name(std::int64_t code) { return "im" + std::to_string(code) + ".html"; }

// The codes of columns [0, length) in the order a generation first reads their pages: the top row, then the
// bottom.
std::vector<std::int32_t> reading_order(std::int64_t book, std::int64_t length) {
  return distinct_codes(code_rows_slice(book, 0, length));
}

class FaultTest : public testing::Test {
 protected:
  FaultTest() : app_("fault_app"), reference_out_("fault_reference") {
    folders_ = AppFolders{app_.path(), app_.path() / "code_ims", app_.path() / "Vantrel"};
    // The faults break this program's own pages; the references come from the shared, untouched ones.
    write_code_pages(folders_.code_folder, 1, new_tape::NEW_TAPE_BOOK_SIZE);
  }

  GenerationJob plan(Kind kind, std::string_view start, std::string_view end) {
    return tape_kind(kind).plan(start, end, folders_);
  }

  static void run(Kind kind, GenerationJob job, const fs::path& code_folder,
                  const GenerationOptions& options = {}) {
    job.code_folder = code_folder;
    tape_kind(kind).generate(job, options, {});
  }

  // Runs the generation on a worker with standard output captured; `meanwhile` runs on this thread at the
  // same time.
  Outcome generate(
      Kind kind, const GenerationJob& job, const std::function<void()>& meanwhile = [] {},
      const GenerationOptions& options = {}) {
    testing::internal::CaptureStdout();
    std::future<void> done =
        std::async(std::launch::async, [&] { run(kind, job, folders_.code_folder, options); });
    meanwhile();
    Outcome outcome;
    try {
      done.get();
    } catch (const GeneralFailure& e) {
      outcome.failure = e.what();
    }
    outcome.printed = testing::internal::GetCapturedStdout();
    return outcome;
  }

  // The document the same request gives from untouched pages into an untouched folder.
  std::string reference(Kind kind, const GenerationJob& job, std::int64_t segment = 1) {
    GenerationJob clean = job;
    clean.output_file = reference_out_.path() / job.output_file.filename();
    testing::internal::CaptureStdout();
    run(kind, clean, testing_support::shared_code_pages());
    testing::internal::GetCapturedStdout();
    return read_text(new_tape::segment_path(clean.output_file, segment));
  }

  static void expect_failure(const Outcome& outcome, const std::string& message) {
    EXPECT_EQ(outcome.failure, message);
    EXPECT_NE(outcome.printed.find("生成码带时发生错误: " + message + "\n"), std::string::npos)
        << outcome.printed;
  }

  // A later generation of the same job writes the right document.
  void expect_later_generation_works(Kind kind, const GenerationJob& job) {
    const Outcome later = generate(kind, job);
    ASSERT_EQ(later.failure, "");
    EXPECT_EQ(read_text(job.output_file), reference(kind, job));
  }

  std::string page(std::int64_t code) const { return (folders_.code_folder / page_name(code)).string(); }

  TempFolder app_;
  TempFolder reference_out_;
  AppFolders folders_;
};

struct FolderFault {
  const char* name;
  std::function<void(const fs::path&)> apply;
  const char* error;   // the reason the failure gives
  bool earlier_stays;  // the fault itself leaves the earlier document where it was
};

const FolderFault FOLDER_FAULTS[] = {
    {"made read-only",
     [](const fs::path& folder) { fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec); },
     NO_PERMISSION_TEXT, true},
    {"replaced by a file",
     [](const fs::path& folder) {
       fs::remove_all(folder);
       std::ofstream(folder) << "not a folder";
     },
     NOT_A_FOLDER_TEXT, false},
    {"removed", [](const fs::path& folder) { fs::remove_all(folder); }, NO_SUCH_ENTRY_TEXT, false},
};

void restore_folder(const fs::path& folder) {
  if (!fs::is_directory(folder)) fs::remove(folder);
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::owner_all);
}

// Between the checks of a Generate click (which prepared the folder) and the generation's write.
TEST_F(FaultTest, OutputFolderBrokenAfterTheChecks) {
  for (const Kind kind : {Kind::old_tape, Kind::new_tape}) {
    for (const FolderFault& fault : FOLDER_FAULTS) {
      SCOPED_TRACE(kind_name(kind) + ", output folder " + fault.name);
      const GenerationJob job = plan(kind, "0", "1");
      std::ofstream(job.output_file) << EARLIER;
      fault.apply(job.output_folder);
      const std::string listing = folder_listing(job.output_folder);
      Outcome outcome;
      {
        const PermissionsBind permissions_bind;
        outcome = generate(kind, job);
      }
      expect_failure(outcome, "无法创建文件 " + job.output_file.string() + ": " + fault.error);
      EXPECT_EQ(folder_listing(job.output_folder), listing);
      if (fault.earlier_stays) {
        EXPECT_EQ(read_text(job.output_file), EARLIER);
      }
      restore_folder(job.output_folder);
      expect_later_generation_works(kind, job);
    }
  }
}

// While a new-tape segment is being written (its pages are read into the open document), the folder goes away
// or turns read-only: the finished document cannot take its place.
TEST_F(FaultTest, OutputFolderBrokenWhileTheDocumentIsWritten) {
  const std::int64_t first_code = code_rows_slice(new_tape::NEW_TAPE_BOOK_SIZE, 0, 1).row1[0];
  for (const FolderFault& fault : {FOLDER_FAULTS[0], FOLDER_FAULTS[2]}) {
    SCOPED_TRACE(std::string("output folder ") + fault.name);
    const GenerationJob job = plan(Kind::new_tape, "0", "1");
    std::ofstream(job.output_file) << EARLIER;
    Outcome outcome;
    {
      const PermissionsBind permissions_bind;
      PageGate gate(folders_.code_folder / page_name(first_code));
      outcome = generate(Kind::new_tape, job, [&] {
        // Past the read that compares the drawings, to the one that fills the document.
        if (gate.wait_until_reached(1)) fault.apply(job.output_folder);
        gate.release();
      });
    }
    expect_failure(outcome, "无法写入文件 " + job.output_file.string() + ": " + fault.error);
    if (fault.earlier_stays) {
      EXPECT_EQ(read_text(job.output_file), EARLIER);
    } else {
      EXPECT_FALSE(fs::exists(job.output_folder)) << "nothing writes into a folder that went away";
    }
    restore_folder(job.output_folder);
    expect_later_generation_works(Kind::new_tape, job);
  }
}

struct PageFault {
  const char* name;
  std::function<void(const fs::path&)> apply;
  const char* error;  // the reason the failure gives
};

const PageFault PAGE_FAULTS[] = {
    {"deleted", [](const fs::path& page) { fs::remove(page); }, NO_SUCH_ENTRY_TEXT},
    {"made unreadable", [](const fs::path& page) { fs::permissions(page, fs::perms::none); },
     NO_PERMISSION_TEXT},
    {"replaced by a folder",
     [](const fs::path& page) {
       fs::remove(page);
       fs::create_directory(page);
     },
     IS_A_FOLDER_TEXT},
};

// A page the generation has not read yet breaks while it reads others. The old-tape generation reads its
// pages on a pool, each once: every worker is held at one page, so none reads the broken one before the
// fault. The new-tape generation reads its pages one cell after the other: held at the first cell, it reads
// the bottom row only later.
TEST_F(FaultTest, CodePageBrokenDuringTheGeneration) {
  for (const Kind kind : {Kind::old_tape, Kind::new_tape}) {
    const std::int64_t book =
        kind == Kind::old_tape ? codebook_size_for_end(1) : new_tape::NEW_TAPE_BOOK_SIZE;
    const std::vector<std::int32_t> order = reading_order(book, column_index(1));
    const std::size_t held =
        kind == Kind::old_tape ? pool_workers(std::thread::hardware_concurrency(), 1) : std::size_t{1};
    ASSERT_LT(held, order.size());
    const std::int64_t broken = order.back();
    for (const PageFault& fault : PAGE_FAULTS) {
      SCOPED_TRACE(kind_name(kind) + ", page " + std::to_string(broken) + " " + fault.name);
      // A fresh folder of pages for each case, so that no drawing of the old-tape cache spares a page.
      const TempFolder codes("fault_codes");
      write_code_pages(codes.path(), 1, book);
      folders_.code_folder = codes.path();
      const GenerationJob job = plan(kind, "0", "1");
      std::ofstream(job.output_file) << EARLIER;
      const std::string listing = folder_listing(job.output_folder);
      Outcome outcome;
      {
        const PermissionsBind permissions_bind;
        std::vector<std::unique_ptr<PageGate>> gates;
        for (std::size_t i = 0; i < held; ++i) {
          gates.push_back(std::make_unique<PageGate>(codes.path() / page_name(order[i])));
        }
        outcome = generate(kind, job, [&] {
          bool reached = true;
          for (const auto& gate : gates) reached = reached && gate->wait_until_reached();
          if (reached) fault.apply(codes.path() / page_name(broken));
          for (const auto& gate : gates) gate->release();
        });
      }
      expect_failure(outcome, "无法读取文件 " + page(broken) + ": " + fault.error);
      EXPECT_EQ(read_text(job.output_file), EARLIER);
      EXPECT_EQ(folder_listing(job.output_folder), listing);

      const fs::path broken_page = codes.path() / page_name(broken);
      fs::remove_all(broken_page);
      write_code_pages(codes.path(), broken, broken);
      expect_later_generation_works(kind, job);
    }
  }
}

// A file-size limit makes the disk refuse the document's bytes part way through. A new tape of two segments
// fails in both; the first failure in segment order is reported.
TEST_F(FaultTest, DiskFullDuringTheWrite) {
  for (const Kind kind : {Kind::old_tape, Kind::new_tape}) {
    SCOPED_TRACE(kind_name(kind));
    const GenerationJob job = plan(kind, "0", kind == Kind::old_tape ? "4" : "101");
    std::vector<fs::path> documents{job.output_file};
    if (kind == Kind::new_tape) documents.push_back(new_tape::segment_path(job.output_file, 2));
    for (const fs::path& document : documents) std::ofstream(document) << EARLIER;
    const std::string listing = folder_listing(job.output_folder);
    Outcome outcome;
    {
      const FileSizeLimit full_disk(8 * 1024);
      outcome = generate(kind, job);
    }
    // Each document that could not be written is named.
    std::string message;
    for (const fs::path& document : documents) {
      message +=
          (message.empty() ? "" : "\n") + ("无法写入文件 " + document.string() + ": " + FILE_TOO_LARGE_TEXT);
    }
    expect_failure(outcome, message);
    for (const fs::path& document : documents) EXPECT_EQ(read_text(document), EARLIER) << document;
    EXPECT_EQ(folder_listing(job.output_folder), listing);

    expect_later_generation_works(kind, job);
    if (kind == Kind::new_tape) {
      EXPECT_EQ(read_text(documents[1]), reference(kind, job, 2));
    }
  }
}

// A code page whose drawing nests 300 groups: a tape document holds it, the print file cannot draw it. With a
// print file asked for, the run is refused before anything is written, naming the page; without one the
// documents follow the pages.
TEST_F(FaultTest, PageThePrintFileCannotDrawIsFoundBeforeAnythingIsWritten) {
  for (const Kind kind : {Kind::old_tape, Kind::new_tape}) {
    SCOPED_TRACE(kind_name(kind));
    write_code_pages(folders_.code_folder, 1, new_tape::NEW_TAPE_BOOK_SIZE);
    const GenerationJob job = plan(kind, "0", "1");
    const std::int64_t book =
        kind == Kind::old_tape ? codebook_size_for_end(1) : new_tape::NEW_TAPE_BOOK_SIZE;
    const std::int32_t deep_code = reading_order(book, column_index(1)).back();
    std::string groups;
    for (int i = 0; i < 300; ++i) groups += "<g>";
    groups += "<rect x=\"40\" y=\"40\" width=\"320\" height=\"320\"/>";
    for (int i = 0; i < 300; ++i) groups += "</g>";
    testing_support::write_page(
        folders_.code_folder, deep_code,
        "<html><body><svg width=\"400\" height=\"400\">" + groups + "</svg></body></html>");
    std::ofstream(job.output_file) << EARLIER;
    std::ofstream(print_file_path(job.output_file)) << EARLIER;
    const std::string listing = folder_listing(job.output_folder);

    GenerationOptions printing;
    printing.print_files = print::print_files_on(print::parse_paper("a4"));
    const std::string failure = generate(
                                    kind, job, [] {}, printing)
                                    .failure;
    EXPECT_EQ(failure, "码文件 " + page(deep_code) +
                           " 的图形无法画进打印文件: " + print::too_deep_text(print::MAX_DRAWING_DEPTH));
    EXPECT_EQ(failure.find("XML"), std::string::npos);
    EXPECT_EQ(read_text(job.output_file), EARLIER);
    EXPECT_EQ(read_text(print_file_path(job.output_file)), EARLIER);
    EXPECT_EQ(folder_listing(job.output_folder), listing);

    const Outcome without_print = generate(kind, job);
    EXPECT_EQ(without_print.failure, "");
    EXPECT_NE(read_text(job.output_file), EARLIER);
  }
}

// A page of 100 000 nested elements is refused as it is read, naming it, however the parser would have fared.
TEST_F(FaultTest, PageNestedBeyondAnyDrawingIsRefusedAsItIsRead) {
  for (const Kind kind : {Kind::old_tape, Kind::new_tape}) {
    SCOPED_TRACE(kind_name(kind));
    write_code_pages(folders_.code_folder, 1, new_tape::NEW_TAPE_BOOK_SIZE);
    const GenerationJob job = plan(kind, "0", "1");
    const std::int64_t book =
        kind == Kind::old_tape ? codebook_size_for_end(1) : new_tape::NEW_TAPE_BOOK_SIZE;
    const std::int32_t deep_code = reading_order(book, column_index(1)).front();
    std::string page_text = "<html><body>";
    for (int i = 0; i < 100000; ++i) page_text += "<div>";
    page_text += "<svg width=\"400\"><rect x=\"40\"/></svg>";
    testing_support::write_page(folders_.code_folder, deep_code, page_text);
    std::ofstream(job.output_file) << EARLIER;
    expect_failure(generate(kind, job), "码文件 " + page(deep_code) + ": 元素嵌套超过 1000 层，不是码图页面");
    EXPECT_EQ(read_text(job.output_file), EARLIER);
  }
}

// A corrupt page of nested svg elements: every one is written again inside each one around it, so building
// its drawing costs the square of the page (a 40 KB page: a 352 MB drawing, about a gigabyte and half a
// minute). It must be refused, naming the page, before that drawing is built. Run under an address-space
// limit, where building it fails with std::bad_alloc instead (a machine that overcommits memory ends such a
// process instead).
TEST(CorruptCodePage, NestedDrawingsAreRefusedWithoutBuildingThem) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "sanitizers reserve address space beyond any useful limit";
#else
  const TempFolder codes("nested_page");
  std::string page;
  for (int i = 0; i < 5000; ++i) page += "<svg>";
  testing_support::write_page(codes.path(), 1, page);
  const AddressSpaceLimit limit(256 << 20);
  try {
    (void)process_code_checked(codes.path(), 1);
    ADD_FAILURE() << "accepted";
  } catch (const GeneralFailure& e) {
    EXPECT_EQ(std::string(e.what()),
              "码文件 " + (codes.path() / "im1.html").string() + ": 元素嵌套超过 1000 层，不是码图页面");
  } catch (const std::bad_alloc&) {
    ADD_FAILURE() << "the drawing of 5000 nested svg elements was built before the page was refused";
  }
#endif
}

}  // namespace
}  // namespace tape
