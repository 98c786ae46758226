// A code page copied over another (im2.html saved as im1.html): two codes of the book would print the same
// drawing, two columns could carry the same codes, and a machine reading the tape would stand at two places
// at once. Every kind refuses such a tape before anything is written, naming both pages; pages that differ
// only where nothing is printed (a caption) count as the same drawing, and a page cut short is read as
// leniently as before.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../support/code_folder.h"
#include "failures.h"
#include "new_tape_entry.h"
#include "old_tape_entry.h"
#include "paper.h"
#include "print_file.h"

namespace tape {
namespace {

namespace fs = std::filesystem;
using testing_support::read_text;
using testing_support::TempFolder;
using testing_support::write_code_pages;
using testing_support::write_page;

std::string page_text(const std::string& drawing) {
  return "<!DOCTYPE html>\n<html><body>\n" + drawing + "\n</body></html>\n";
}

std::string drawing_page(std::int64_t code, const std::string& caption) {
  return page_text("<svg data-code=\"c" + std::to_string(code) +
                   "\" width=\"400\"><rect x=\"40\" y=\"40\"/><text>" + caption + "</text></svg>");
}

class CopiedPageTest : public testing::Test {
 protected:
  CopiedPageTest() : app_("copied_page"), folders_(folders_beside(app_.path())) { fresh_pages(); }

  // A folder of pages of its own: the old-tape generator keeps every drawing it has read for the life of the
  // process, by folder.
  void fresh_pages() {
    pages_ = std::make_unique<TempFolder>("copied_page_codes");
    folders_.code_folder = pages_->path();
    write_code_pages(folders_.code_folder, 1, 700);
  }

  // What generating `start`..`end` of `kind` says: empty when it succeeds.
  std::string generate(const TapeKind& kind, const char* start, const char* end, bool print_files) {
    GenerationOptions options;
    if (print_files) options.print_files = print::print_files_on(print::parse_paper("a4"));
    try {
      testing::internal::CaptureStdout();
      kind.generate(kind.plan(start, end, folders_), options);
      testing::internal::GetCapturedStdout();
      return "";
    } catch (const GeneralFailure& e) {
      testing::internal::GetCapturedStdout();
      return e.what();
    }
  }

  std::vector<std::string> written() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folders_.output_folder)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  TempFolder app_;
  AppFolders folders_;
  std::unique_ptr<TempFolder> pages_;
};

TEST_F(CopiedPageTest, EveryKindRefusesTwoCodesWithOneDrawingBeforeWritingAnything) {
  const old_tape::ParentTape parent;
  const old_tape::SubTape sub(0, 20);
  const new_tape::NewTape new_tape;
  const struct {
    const char* name;
    const TapeKind& kind;
    const char* start;
    const char* end;
    std::int64_t copied;  // the page written over, with the page after it as its copy
  } cases[] = {
      {"parent", parent, "0", "20", 1},
      {"sub-tape", sub, "5", "10", 7},
      {"new tape of two segments", new_tape, "0", "150", 1},
      {"new tape, pages far apart in the book", new_tape, "0", "150", 699},
  };
  for (const auto& c : cases) {
    for (const bool print_files : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (print_files ? ", with print files" : ""));
      fs::remove_all(folders_.output_folder);
      fresh_pages();
      // A copy of the next page: the same drawing and the same caption.
      write_page(folders_.code_folder, c.copied, drawing_page(c.copied + 1, "copy"));
      write_page(folders_.code_folder, c.copied + 1, drawing_page(c.copied + 1, "copy"));
      EXPECT_EQ(generate(c.kind, c.start, c.end, print_files),
                "im" + std::to_string(c.copied) + ".html 与 im" + std::to_string(c.copied + 1) +
                    ".html 的图形相同");
      EXPECT_EQ(written(), std::vector<std::string>{});
    }
  }
}

// Only what is printed counts: a caption is not, so pages differing in their captions alone are the same
// drawing; pages whose drawings differ in one attribute are not.
TEST_F(CopiedPageTest, OnlyWhatIsPrintedCounts) {
  const old_tape::ParentTape parent;
  write_page(folders_.code_folder, 3, drawing_page(4, "3"));
  write_page(folders_.code_folder, 4, drawing_page(4, "4"));
  EXPECT_EQ(generate(parent, "0", "20", false), "im3.html 与 im4.html 的图形相同");

  fresh_pages();
  EXPECT_EQ(generate(parent, "0", "20", false), "");
  EXPECT_EQ(written(), std::vector<std::string>{"0.0_20.0.html"});
}

// A page cut short (its closing tags lost) is repaired by the parser as before, and its drawing is its own.
TEST_F(CopiedPageTest, APageCutShortIsStillReadLeniently) {
  const std::string whole = read_text(folders_.code_folder / "im5.html");
  const std::string cut = whole.substr(0, whole.find("</svg>"));
  const old_tape::ParentTape parent;
  const new_tape::NewTape new_tape;
  for (const TapeKind* kind :
       {static_cast<const TapeKind*>(&parent), static_cast<const TapeKind*>(&new_tape)}) {
    write_page(folders_.code_folder, 5, cut);
    EXPECT_EQ(generate(*kind, "0", "20", false), "");
  }
  EXPECT_EQ(written(), std::vector<std::string>{"0.0_20.0.html"});
}

}  // namespace
}  // namespace tape
