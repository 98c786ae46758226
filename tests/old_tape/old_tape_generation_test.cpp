/*
 * Runs old tape generations from start to finish in temporary folders and checks the saved
 * documents, the printed progress and the failure messages. The fixture gives each test a folder
 * with code pages 1 to 50; a request goes through generate_tape, and the HTML is read back as
 * codes, labels and a length. A request is start, end and parent tape length in metres, with one
 * column per 0.02 m and two codes per column. Processed drawings stay cached between generations,
 * so a test that breaks a page must do it before that code is first used.
 */
#include "old_tape_generation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <regex>
#include <thread>

#include "../support/code_folder.h"
#include "failures.h"
#include "old_tape_entry.h"
#include "system_message.h"
#include "tape_arithmetic.h"

namespace tape::old_tape {
namespace {

// The kind's generation of `request` into `output`, as a window or tapegen starts it.
void generate_tape(const std::filesystem::path& output, const TapeRange& request,
                   const std::filesystem::path& codes, const GenerationOptions& options = {},
                   std::stop_token stop = {}) {
  // A new ParentTape serves each call, so whatever one generation leaves for the next, such as
  // processed drawings, lives outside this object.
  ParentTape().generate(GenerationJob{request, output, output.parent_path(), codes}, options,
                        std::move(stop));
}

namespace fs = std::filesystem;
using testing_support::document_codes;
using testing_support::document_labels;
using testing_support::document_length;
using testing_support::read_text;
using testing_support::TempFolder;
using testing_support::write_code_pages;
using testing_support::write_page;

class OldTapeGenerationTest : public testing::Test {
 protected:
  OldTapeGenerationTest() : codes_("old_tape_codes"), out_("old_tape_out") {
    // Pages stop at 50, so a tape that needs a larger book fails on a missing page. The 20 m tape,
    // the longest generated with success here, needs book 46.
    write_code_pages(codes_.path(), 1, 50);
  }

  // Runs a generation with standard output captured; returns the failure message, or "" on success.
  std::string generate(const std::string& name, TapeRange request, std::string* output = nullptr) {
    // A failing generation prints too, so the output is collected after the catch and handed over
    // in both outcomes. Only GeneralFailure becomes a return value; other exceptions pass to the
    // caller.
    testing::internal::CaptureStdout();
    std::string failure;
    try {
      generate_tape(out_.path() / name, request, codes_.path());
    } catch (const GeneralFailure& e) {
      failure = e.what();
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    if (output) *output = printed;
    return failure;
  }

  TempFolder codes_;
  TempFolder out_;
};

TEST_F(OldTapeGenerationTest, CountsEveryCellItWritesAsProgress) {
  JobProgress progress;
  GenerationOptions options;
  options.progress = &progress;
  testing::internal::CaptureStdout();
  generate_tape(out_.path() / "p.html", {0.5, 20, 20}, codes_.path(), options);
  testing::internal::GetCapturedStdout();
  // From 0.5 m to 20 m are 19.5 / 0.02 = 975 columns, each with a top and a bottom code.
  EXPECT_EQ(progress.work(), 2 * 975);
  EXPECT_EQ(progress.done(), 2 * 975);
}

TEST_F(OldTapeGenerationTest, OneColumnShowsTheTwoCodesOfTheSmallestBook) {
  std::string output;
  ASSERT_EQ(generate("a.html", {0, 0.02, 0.02}, &output), "");
  const std::string document = read_text(out_.path() / "a.html");
  EXPECT_EQ(document_length(document), 1);
  EXPECT_EQ(document_codes(document), (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(document.find("<text"), std::string::npos);
  // Progress lines in their order, the elapsed time with four decimals.
  const std::string saved = "html 文件已保存至" + (out_.path() / "a.html").string() + "\n";
  // rfind from position 0 can match only at the start, so this is a prefix test. The elapsed time
  // varies and is matched by pattern after the last colon.
  ASSERT_EQ(output.rfind("开始处理,请稍等...\n" + saved + "所有码带段处理完成\n段落处理执行耗时: ", 0), 0u)
      << output;
  EXPECT_TRUE(std::regex_match(output.substr(output.rfind(": ") + 2), std::regex("[0-9]+\\.[0-9]{4} 毫秒\n")))
      << output;
}

TEST_F(OldTapeGenerationTest, TwentyMetresUseBookFortySixInRowOrder) {
  ASSERT_EQ(generate("0.0_20.0.html", {0, 20, 20}), "");
  const std::string document = read_text(out_.path() / "0.0_20.0.html");
  // 20 m are 1000 columns. The books used in these tests fit n(n-1)/2 columns for n codes: 45
  // gives 990, too few, and 46 gives 1035, so the last 35 columns of each row are cut off.
  const CodeRows rows = build_code_rows(46);
  std::vector<std::int64_t> expected(rows.row1.begin(), rows.row1.begin() + 1000);
  expected.insert(expected.end(), rows.row2.begin(), rows.row2.begin() + 1000);
  EXPECT_EQ(document_length(document), 1000);
  EXPECT_EQ(document_codes(document), expected);
  // 401 fits one label per 5 cm with both ends counted: 2000 / 5 + 1.
  EXPECT_EQ(document_labels(document).size(), 401u);
}

TEST_F(OldTapeGenerationTest, SubTapeShowsExactlyTheParentsColumns) {
  ASSERT_EQ(generate("parent.html", {0, 20, 20}), "");
  // The third value stays at the parent's 20 m, which keeps the same book; only the window
  // changes.
  ASSERT_EQ(generate("sub.html", {5, 10, 20}), "");
  const auto parent = document_codes(read_text(out_.path() / "parent.html"));
  const std::string sub_document = read_text(out_.path() / "sub.html");
  const auto sub = document_codes(sub_document);
  ASSERT_EQ(parent.size(), 2000u);
  ASSERT_EQ(sub.size(), 500u);
  // The window covers columns 5 / 0.02 = 250 up to, but not including, 10 / 0.02 = 500. The
  // parent's bottom row begins after its 1000 top codes.
  std::vector<std::int64_t> expected(parent.begin() + 250, parent.begin() + 500);             // top row
  expected.insert(expected.end(), parent.begin() + 1000 + 250, parent.begin() + 1000 + 500);  // bottom row
  EXPECT_EQ(sub, expected);
  EXPECT_EQ(document_labels(sub_document).front(), 500);
}

TEST_F(OldTapeGenerationTest, FailuresNameTheirCauseAndWriteNothing) {
  const auto page = [&](int code) {
    return (codes_.path() / ("im" + std::to_string(code) + ".html")).string();
  };
  const char* removed = nullptr;
  // The first two requests hold no whole column: 1.00 to 1.01 m is half of one, 5 to 5 m is empty.
  // A 100 m tape has 5000 columns and needs book 101 (5050), since book 100 gives 4950; {0, 10,
  // 100} shows that the parent length decides this, not the end.
  const struct {
    TapeRange request;
    int broken_code;        // 0: none
    const char* page_text;  // nullptr: the page is removed
    std::string message;
  } cases[] = {
      {{1.00, 1.01, 1.01}, 0, removed, "所选区间没有可生成的码带内容"},
      {{5, 5, 5}, 0, removed, "所选区间没有可生成的码带内容"},
      {{0, 100, 100}, 0, removed, "终点过长，缺少码文件 im101.html"},
      {{0, 10, 100}, 0, removed, "终点过长，缺少码文件 im101.html"},
      {{0, 0.4, 0.4}, 5, removed, "无法读取文件 " + page(5) + ": " + NO_SUCH_ENTRY_TEXT},  // book 7
      {{0, 0.5, 0.5},
       8,
       "<svg></svg><svg></svg>",
       "码文件 " + page(8) + " 应只含一个 svg 图形，实际含 2 个"},  // book 8
      {{0, 0.7, 0.7},
       9,
       "<p>no drawing</p>",
       "码文件 " + page(9) + " 应只含一个 svg 图形，实际含 0 个"},  // book 9
      {{0, 0.8, 0.8},
       10,
       "<svg>\xff</svg>",
       "码文件 " + page(10) + ": UTF-8 解码失败: 位置 5 处的字节 0xff 无效"},  // book 10
      {{0, std::numeric_limits<double>::quiet_NaN(), 20}, 0, removed, "码带位置不是有限的数字: nan"},
  };
  // The broken codes rise with the books (5, 8, 9, 10), so no earlier case has cached the drawing
  // that a later one breaks; a cached drawing would hide the bad page.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Restores the page that the previous case replaced or removed.
    write_code_pages(codes_.path(), 1, 50);
    if (c.broken_code != 0 && c.page_text) write_page(codes_.path(), c.broken_code, c.page_text);
    if (c.broken_code != 0 && !c.page_text) fs::remove(page(c.broken_code));
    std::string output;
    EXPECT_EQ(generate("x.html", c.request, &output), c.message);
    EXPECT_NE(output.find("生成码带时发生错误: " + c.message + "\n"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(out_.path() / "x.html"));
  }
  EXPECT_TRUE(fs::is_empty(out_.path()));
}

TEST_F(OldTapeGenerationTest, EarliestFailureInSubmissionOrderWinsAndEarlierDocumentSurvives) {
  // Book 6 from column 0: codes are needed in the order 1 2 3 4 5 6; 4 and 3 are both broken, 3 is reported.
  write_page(codes_.path(), 4, "<svg></svg><svg></svg>");
  fs::remove(codes_.path() / "im3.html");
  // A failed generation must leave this content alone, so the output may not be emptied before the
  // codes are known to be good.
  std::ofstream(out_.path() / "x.html") << "earlier";
  const std::string failure = generate("x.html", {0, 0.3, 0.3});
  EXPECT_NE(failure.find("im3.html"), std::string::npos) << failure;
  EXPECT_EQ(read_text(out_.path() / "x.html"), "earlier");
}

TEST_F(OldTapeGenerationTest, SecondGenerationReadsNoPageItAlreadyProcessed) {
  // 1 m is 50 columns, within the 55 of book 11, so code 12 stays unprocessed for the last check,
  // where 60 columns need book 12.
  ASSERT_EQ(generate("first.html", {0, 1, 1}), "");  // book 11
  // Every page now would fail if read again; the cached drawings keep the next generation whole.
  for (int code = 1; code <= 12; ++code) write_page(codes_.path(), code, "<svg></svg><svg></svg>");
  ASSERT_EQ(generate("second.html", {0, 1, 1}), "");
  EXPECT_EQ(read_text(out_.path() / "second.html"), read_text(out_.path() / "first.html"));
  // A code not processed before is read, and refused.
  EXPECT_NE(generate("third.html", {0, 1.2, 1.2}).find("im12.html"), std::string::npos);  // book 12
}

TEST_F(OldTapeGenerationTest, OverlappingGenerationsShareTheCache) {
  std::vector<std::thread> threads;
  // Sized before the threads start, so each thread writes its own element without a lock or a
  // reallocation.
  std::vector<std::string> failures(4);
  // Googletest allows one capture of standard output at a time, so a single one surrounds all
  // threads and the fixture's generate() is not used.
  testing::internal::CaptureStdout();
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&, i] {
      // An exception that left the thread function would end the whole process.
      try {
        generate_tape(out_.path() / ("t" + std::to_string(i) + ".html"), {0, 10, 10}, codes_.path());
      } catch (const std::exception& e) {
        failures[i] = e.what();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  testing::internal::GetCapturedStdout();
  const std::string first = read_text(out_.path() / "t0.html");
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(failures[i], "");
    EXPECT_EQ(read_text(out_.path() / ("t" + std::to_string(i) + ".html")), first);
  }
}

TEST_F(OldTapeGenerationTest, StopRequestEndsTheGenerationWithoutADocument) {
  std::stop_source stop;
  // Requesting the stop before the start makes the result independent of timing.
  stop.request_stop();
  testing::internal::CaptureStdout();
  EXPECT_THROW(generate_tape(out_.path() / "s.html", {0, 20, 20}, codes_.path(), {}, stop.get_token()),
               GenerationStopped);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(fs::is_empty(out_.path()));
}

}  // namespace
}  // namespace tape::old_tape
