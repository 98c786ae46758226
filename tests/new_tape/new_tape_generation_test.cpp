/*
 * Runs whole new-tape generations against a folder of code pages and reads the written documents
 * back, comparing their codes and labels with rows built independently for the 700 book. Most
 * cases go through the fixture's generate, which returns the failure text, or an empty string on
 * success, and can hand back what was printed. The page folder is made once for the suite and
 * shared, while each test gets its own output folder. The numbers throughout rest on one scale:
 * 100 m are 5000 columns, so a column is 0.02 m, and labels count centimetres.
 */
#include "new_tape_generation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>

#include "../support/code_folder.h"
#include "failures.h"
#include "new_tape_entry.h"
#include "paper.h"
#include "print_file.h"
#include "tape_arithmetic.h"

namespace tape::new_tape {
namespace {

// The kind's generation of `request` into `output`, as a window or tapegen starts it.
void generate_tape(const std::filesystem::path& output, const TapeRange& request,
                   const std::filesystem::path& codes, const GenerationOptions& options = {},
                   std::stop_token stop = {}) {
  NewTape().generate(GenerationJob{request, output, output.parent_path(), codes}, options, std::move(stop));
}

namespace fs = std::filesystem;
using testing_support::document_codes;
using testing_support::document_labels;
using testing_support::document_length;
using testing_support::read_text;
using testing_support::TempFolder;
using testing_support::write_code_pages;
using testing_support::write_page;

// Tests must leave the shared page folder as they find it, because later tests read it too; a test
// that needs a damaged page builds a folder of its own and passes it as code_folder.
class NewTapeGenerationTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    codes_ = new TempFolder("new_tape_codes");
    write_code_pages(codes_->path(), 1, 700);
  }
  static void TearDownTestSuite() { delete codes_; }

  NewTapeGenerationTest() : out_("new_tape_out") {}

  // An empty result means nothing was thrown. GeneralFailure is the one type turned into text
  // here, so another exception that is not derived from it leaves the helper and fails the test.
  std::string generate(const std::string& name, double start, double end, std::string* output = nullptr,
                       const fs::path* code_folder = nullptr, const GenerationOptions& options = {}) {
    testing::internal::CaptureStdout();
    std::string failure;
    try {
      generate_tape(out_.path() / name, TapeRange{start, end, end},
                    code_folder ? *code_folder : codes_->path(), options);
    } catch (const GeneralFailure& e) {
      failure = e.what();
    }
    // Read after the catch, so the capture is ended and the printed text is available for a failed
    // generation as well as a successful one.
    const std::string printed = testing::internal::GetCapturedStdout();
    if (output) *output = printed;
    return failure;
  }

  // Lists each entry in the output folder, subfolders and print files included, not just html
  // documents. Sorted because directory_iterator gives no fixed order; '.' sorts before '_', so
  // "p.html" and "p.pdf" come before "p_part2.html".
  std::vector<std::string> documents() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out_.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static TempFolder* codes_;
  TempFolder out_;
};

TEST_F(NewTapeGenerationTest, CountsEveryCellOfEverySegmentAsProgress) {
  JobProgress progress;
  GenerationOptions options;
  options.progress = &progress;
  testing::internal::CaptureStdout();
  generate_tape(out_.path() / "p.html", TapeRange{0.5, 150, 150}, codes_->path(), options);
  testing::internal::GetCapturedStdout();
  // 0.5 m is column 25 and 150 m is column 7500, which leaves 7475 columns with one cell in each
  // of two rows. The total covers both segments, and done must reach the announced work exactly.
  EXPECT_EQ(progress.work(), 2 * 7475);
  EXPECT_EQ(progress.done(), 2 * 7475);
}

TempFolder* NewTapeGenerationTest::codes_ = nullptr;

// Segment 1 keeps the plain name. The part number goes before the last dot only, so the dots
// inside the metres stay put, and a name without an extension simply gets the number at its end.
TEST(SegmentPath, PutsThePartNumberBeforeTheExtension) {
  EXPECT_EQ(segment_path("/out/0.0_800.0.html", 1), fs::path("/out/0.0_800.0.html"));
  EXPECT_EQ(segment_path("/out/0.0_800.0.html", 2), fs::path("/out/0.0_800.0_part2.html"));
  EXPECT_EQ(segment_path("/out/0.0_4800.0.html", 48), fs::path("/out/0.0_4800.0_part48.html"));
  EXPECT_EQ(segment_path("/out/tape", 3), fs::path("/out/tape_part3.html"));
}

TEST_F(NewTapeGenerationTest, ShortRequestIsOneSegmentOfTheSevenHundredBook) {
  std::string output;
  ASSERT_EQ(generate("12.35_12.5.html", 12.35, 12.5, &output), "");
  EXPECT_EQ(documents(), std::vector<std::string>{"12.35_12.5.html"});
  const std::string document = read_text(out_.path() / "12.35_12.5.html");
  const CodeRows rows = build_code_rows(700);
  // 12.35 m is 617.5 columns, rounded down to 617; 12.5 m is column 625, which is excluded. That
  // leaves 8 columns, and document_codes gives the whole first row before the second, hence the
  // append below.
  std::vector<std::int64_t> expected(rows.row1.begin() + 617, rows.row1.begin() + 625);
  expected.insert(expected.end(), rows.row2.begin() + 617, rows.row2.begin() + 625);
  EXPECT_EQ(document_length(document), 8);
  EXPECT_EQ(document_codes(document), expected);
  // The first label is the typed start in centimetres, 1235, not the left edge of column 617,
  // which would be 1234.
  EXPECT_EQ(document_labels(document).front(), 1235);
  const std::string saved = "html 文件已保存至" + (out_.path() / "12.35_12.5.html").string() + "\n";
  // rfind with position 0 matches only at the very start, so this is a prefix test; the elapsed
  // time printed after it differs from run to run.
  EXPECT_EQ(
      output.rfind("开始处理,请稍等...\n" + saved + "码带段1处理完成\n所有码带段处理完成\n段落处理执行耗时: ",
                   0),
      0u)
      << output;
}

TEST_F(NewTapeGenerationTest, RequestFromZeroShowsTheBooksFirstColumns) {
  // 0.06 m is three columns: the first three codes belong to row 1 and the last three to row 2.
  ASSERT_EQ(generate("a.html", 0, 0.06), "");
  EXPECT_EQ(document_codes(read_text(out_.path() / "a.html")),
            (std::vector<std::int64_t>{1, 2, 1, 205, 641, 205}));
}

TEST_F(NewTapeGenerationTest, LongRequestIsWrittenWholeInSegmentsThatContinueTheScale) {
  // 0 to 250 m: segments of 100, 100 and 50 m.
  ASSERT_EQ(generate("0.0_250.0.html", 0, 250), "");
  EXPECT_EQ(documents(),
            (std::vector<std::string>{"0.0_250.0.html", "0.0_250.0_part2.html", "0.0_250.0_part3.html"}));
  const CodeRows rows = build_code_rows(700);
  const struct {
    const char* name;
    std::int64_t first_column, length, first_label;
  } segments[] = {{"0.0_250.0.html", 0, 5000, 0},
                  {"0.0_250.0_part2.html", 5000, 5000, 10000},
                  {"0.0_250.0_part3.html", 10000, 2500, 20000}};
  // Every segment is checked against the rows of the one tape at its own offset, so a segment that
  // restarted the book or the scale would fail. Part 2 begins at column 5000, which is 100 m and
  // label 10000; part 3 at column 10000, label 20000. The second label is 5 cm further on.
  for (const auto& s : segments) {
    SCOPED_TRACE(s.name);
    const std::string document = read_text(out_.path() / s.name);
    EXPECT_EQ(document_length(document), s.length);
    const auto codes = document_codes(document);
    ASSERT_EQ(codes.size(), static_cast<std::size_t>(2 * s.length));
    EXPECT_TRUE(std::equal(codes.begin(), codes.begin() + s.length, rows.row1.begin() + s.first_column));
    EXPECT_TRUE(std::equal(codes.begin() + s.length, codes.end(), rows.row2.begin() + s.first_column));
    const auto labels = document_labels(document);
    EXPECT_EQ(labels.front(), s.first_label);
    EXPECT_EQ(labels[1], s.first_label + 5);
  }
}

TEST_F(NewTapeGenerationTest, LastHundredMetresHoldTheirOwnColumns) {
  ASSERT_EQ(generate("4700.0_4800.0.html", 4700, 4800), "");
  const std::string document = read_text(out_.path() / "4700.0_4800.0.html");
  const CodeRows rows = build_code_rows(700);
  // 4700 m is column 235000 and 4800 m is column 240000, the far end of the longest tape the
  // entries allow.
  std::vector<std::int64_t> expected(rows.row1.begin() + 235000, rows.row1.begin() + 240000);
  expected.insert(expected.end(), rows.row2.begin() + 235000, rows.row2.begin() + 240000);
  EXPECT_EQ(document_codes(document), expected);
  EXPECT_EQ(document_labels(document).front(), 470000);
  // Exactly 100 m must stay one segment, with no empty second one after it.
  EXPECT_EQ(documents().size(), 1u);
}

TEST_F(NewTapeGenerationTest, EndsInOneColumnFailWithoutADocument) {
  // Both ends of each pair fall in the same column: 0 and 0.01 m in column 0, 0.02 and 0.03 m in
  // column 1, 100 and 100.01 m in column 5000. The end column is excluded, so no column is left.
  for (const auto& [start, end] : {std::pair{0.0, 0.01}, {0.02, 0.03}, {100.0, 100.01}}) {
    std::string output;
    EXPECT_EQ(generate("x.html", start, end, &output), "所选区间没有可生成的码带内容") << start;
    EXPECT_NE(output.find("生成码带时发生错误: 所选区间没有可生成的码带内容\n"), std::string::npos);
  }
  EXPECT_TRUE(documents().empty());
}

TEST_F(NewTapeGenerationTest, FailingSegmentIsReportedWhileTheOthersKeepTheirDocuments) {
  // 0 to 150 m: segment 1 holds columns 0-4999, segment 2 columns 5000-7499. Break a page only segment 1
  // needs.
  const CodeRows rows = build_code_rows(700);
  // Both rows of segment 2 go into the set, since a page used in either row would make that
  // segment fail too.
  std::set<std::int32_t> segment_2(rows.row1.begin() + 5000, rows.row1.begin() + 7500);
  segment_2.insert(rows.row2.begin() + 5000, rows.row2.begin() + 7500);
  // Code pages are numbered from 1, so 0 can stand for "none found", and the assertion after the
  // search stops the test if every candidate is shared.
  std::int32_t only_in_segment_1 = 0;
  for (std::size_t c = 0; c < 5000 && !only_in_segment_1; ++c) {
    if (!segment_2.count(rows.row1[c])) only_in_segment_1 = rows.row1[c];
  }
  ASSERT_NE(only_in_segment_1, 0);
  TempFolder broken("new_tape_broken");
  write_code_pages(broken.path(), 1, 700);
  // Written after the full set, so that the page with two drawings replaces the good one.
  write_page(broken.path(), only_in_segment_1, "<svg></svg><svg></svg>");
  std::string output;
  const fs::path folder = broken.path();
  const std::string failure = generate("0.0_150.0.html", 0, 150, &output, &folder);
  EXPECT_EQ(failure, "码文件 " + (folder / ("im" + std::to_string(only_in_segment_1) + ".html")).string() +
                         " 应只含一个 svg 图形，实际含 2 个");
  // Segment 2 is finished and kept although segment 1 failed, but the closing line that announces
  // all segments must not be printed.
  EXPECT_EQ(documents(), std::vector<std::string>{"0.0_150.0_part2.html"});
  EXPECT_NE(output.find("码带段2处理完成"), std::string::npos);
  EXPECT_EQ(output.find("所有码带段处理完成"), std::string::npos);
}

// Print files are written beside the segments' documents; one that cannot be written is the failure reported,
// and every document and every other print file is kept.
TEST_F(NewTapeGenerationTest, PrintFilesFollowTheirSegmentsAndTheirFailureIsReported) {
  fs::create_directories(out_.path() / "p_part2.pdf");  // a folder where segment 2's print file goes
  GenerationOptions options;
  options.print_files = print::print_files_on(print::parse_paper("a3"));
  std::string output;
  const std::string failure = generate("p.html", 0, 250, &output, nullptr, options);
  EXPECT_TRUE(failure.starts_with("无法写入文件 " + (out_.path() / "p_part2.pdf").string())) << failure;
  // p_part2.pdf in this list is the blocking folder itself, which the next check confirms was not
  // replaced by a file.
  EXPECT_EQ(documents(), (std::vector<std::string>{"p.html", "p.pdf", "p_part2.html", "p_part2.pdf",
                                                   "p_part3.html", "p_part3.pdf"}));
  EXPECT_TRUE(fs::is_directory(out_.path() / "p_part2.pdf"));
  EXPECT_NE(output.find("pdf 文件已保存至" + (out_.path() / "p_part3.pdf").string()), std::string::npos);
}

// Two documents that cannot be written: both are named, and so are the print files they leave unwritten.
TEST_F(NewTapeGenerationTest, EveryFailedDocumentAndEveryPrintFileLeftUnwrittenIsReported) {
  // Folders standing where the documents of segments 1 and 3 should go make those two writes fail,
  // while segment 2 of the 250 m tape can still be written.
  fs::create_directories(out_.path() / "p.html");
  fs::create_directories(out_.path() / "p_part3.html");
  GenerationOptions options;
  options.print_files = print::print_files_on(print::parse_paper("a3"));
  std::string output;
  const std::string failure = generate("p.html", 0, 250, &output, nullptr, options);
  const std::vector<std::string> lines = [&] {
    // Starts with one empty line, so a failure text without a line break still gives one entry.
    std::vector<std::string> split(1);
    for (const char c : failure) {
      if (c == '\n') {
        split.emplace_back();
      } else {
        split.back().push_back(c);
      }
    }
    return split;
  }();
  // An assertion rather than an expectation, because the checks below index the three lines.
  ASSERT_EQ(lines.size(), 3u) << failure;
  EXPECT_TRUE(lines[0].starts_with("无法写入文件 " + (out_.path() / "p.html").string())) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("无法写入文件 " + (out_.path() / "p_part3.html").string())) << lines[1];
  // Named in segment order. Segment 2's print file is absent from the line because its document
  // was written and the print file followed it.
  EXPECT_EQ(lines[2], "未生成的打印文件: " + (out_.path() / "p.pdf").string() + " " +
                          (out_.path() / "p_part3.pdf").string());
  EXPECT_NE(output.find("生成码带时发生错误: " + lines[0] + "\n" + lines[1]), std::string::npos) << output;
  EXPECT_EQ(documents(), (std::vector<std::string>{"p.html", "p_part2.html", "p_part2.pdf", "p_part3.html"}));
}

TEST_F(NewTapeGenerationTest, StopDropsSegmentsNotYetStarted) {
  // Requested before the generation begins, so the exception does not depend on timing. 4800 m
  // would be 48 segments, which makes the bound of 8 documents below a real sign that segments
  // were dropped.
  std::stop_source stop;
  stop.request_stop();
  testing::internal::CaptureStdout();
  EXPECT_THROW(
      generate_tape(out_.path() / "s.html", TapeRange{0, 4800, 4800}, codes_->path(), {}, stop.get_token()),
      GenerationStopped);
  testing::internal::GetCapturedStdout();
  // Segments that had started before the stop may have finished; at most one per worker.
  EXPECT_LE(documents().size(), 8u);
  for (const auto& name : documents()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

}  // namespace
}  // namespace tape::new_tape
