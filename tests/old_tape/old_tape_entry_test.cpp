/*
 * Pins how typed start and end texts become old-tape jobs: parsing and range checks, file names
 * and titles, then the whole plan and the text shown on refusal. The earlier tests call the free
 * functions directly; the last two go through TapeKind, so ParentTape and SubTape answer to the
 * same calls. Expected messages are compared whole, so a change of wording, label or number format
 * fails here. The plan tests each work in a temporary folder, and the last one depends on the
 * order in which its folders appear.
 */
#include "old_tape_entry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../support/code_folder.h"
#include "failures.h"

namespace tape::old_tape {
namespace {

// Only InvalidInput is turned into text; an exception of another type leaves the helper and fails
// the test. "accepted" equals no expected message, so a row that wrongly passes shows up as a
// plain mismatch.
std::string parse_failure(std::string_view start, std::string_view end,
                          std::string_view start_label = START_LABEL,
                          std::string_view end_label = END_LABEL) {
  try {
    (void)_parse_range(start, end, start_label, end_label);
  } catch (const InvalidInput& e) {
    return e.what();
  }
  return "accepted";
}

// Rows that break two rules fix the order of the checks: "-1", "0" reports the start, "-1.234" its
// decimals before its sign, and "0", "0" the end's sign before its order against the start.
// "1e400" overflows a double and is refused as not finite, not as malformed.
TEST(ParseRange, ChecksInOrderAndNamesValuesByTheirLabels) {
  const struct {
    const char* start;
    const char* end;
    const char* message;
  } cases[] = {
      {"5", "5", "码带终点必须大于码带起点"},
      {"-1", "5", "码带起点必须大于或等于零"},
      {"0", "0", "码带终点必须大于零"},
      {"-1", "0", "码带起点必须大于或等于零"},
      {"1.234", "5", "最多保留小数点后两位，请重新输入！"},
      {"0.001", "5", "最多保留小数点后两位，请重新输入！"},
      {"1e-3", "5", "最多保留小数点后两位，请重新输入！"},
      {"-1.234", "5", "最多保留小数点后两位，请重新输入！"},
      {"abc", "5", "不是有效的数字: 'abc'"},
      {"5", "", "不是有效的数字: ''"},
      {"nan", "5", "码带起点必须是有限的数字"},
      {"0", "inf", "码带终点必须是有限的数字"},
      {"0", "1e400", "码带终点必须是有限的数字"},
      {"-inf", "5", "码带起点必须是有限的数字"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_failure(c.start, c.end), c.message) << c.start << ", " << c.end;
  EXPECT_EQ(parse_failure("3", "2", SUB_START_LABEL, SUB_END_LABEL), "子码带终点必须大于子码带起点");
  EXPECT_EQ(parse_failure("nan", "2", SUB_START_LABEL, SUB_END_LABEL), "子码带起点必须是有限的数字");
}

// "0.00001" and "1e-5" parse to the same double and both pass, while 0.001 is refused above.
// Blanks around a number, underscores between digits and full-width digits are accepted too.
// EXPECT_EQ holds -0.0 equal to 0.0, so the sign of "-0" is pinned by the file names instead.
TEST(ParseRange, AcceptsValuesByTheirParsedForm) {
  const struct {
    const char* start;
    const char* end;
    double start_value;
    double end_value;
  } cases[] = {
      {"0", "20", 0, 20},   {" 12.340 ", "13", 12.34, 13}, {"0.00001", "5", 1e-5, 5},  {"1e-5", "5", 1e-5, 5},
      {"-0", "5", -0.0, 5}, {"1_000", "4800", 1000, 4800}, {"０", "１２.５", 0, 12.5}, {"0", "1e16", 0, 1e16},
  };
  for (const auto& c : cases) {
    const auto [start, end] = _parse_range(c.start, c.end);
    EXPECT_EQ(start, c.start_value) << c.start;
    EXPECT_EQ(end, c.end_value) << c.end;
  }
}

// Both ends are inclusive: 0~20 fits in 0~20, but 20.01 is already outside. The last refused row
// leaves only at the start, 1 against 1.25.
TEST(SubRange, MayTouchButNotLeaveItsParent) {
  EXPECT_NO_THROW(check_sub_range(0, 20, 0, 20));
  EXPECT_NO_THROW(check_sub_range(5, 10, 0, 20));
  const struct {
    double sub_start, sub_end, parent_start, parent_end;
    const char* message;
  } refused[] = {
      {19.5, 20.01, 0, 20, "子码带必须在母码带 0.0~20.0 m 范围内"},
      {19, 21, 0, 20, "子码带必须在母码带 0.0~20.0 m 范围内"},
      {1, 2, 1.25, 12.34, "子码带必须在母码带 1.25~12.34 m 范围内"},
  };
  for (const auto& c : refused) {
    try {
      check_sub_range(c.sub_start, c.sub_end, c.parent_start, c.parent_end);
      // Without this, a range that is wrongly accepted would skip the catch and the row would pass
      // unnoticed.
      ADD_FAILURE() << "accepted " << c.sub_start << "~" << c.sub_end;
    } catch (const InvalidInput& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(FileNames, WriteEveryEntryDistinctly) {
  EXPECT_EQ(tape_file_name(0, 20), "0.0_20.0.html");
  EXPECT_EQ(tape_file_name(0, 12.5), "0.0_12.5.html");
  EXPECT_EQ(tape_file_name(-0.0, 5), "-0.0_5.0.html");
  // Rounding to one decimal would give both tapes one name, and the second would overwrite the
  // first.
  EXPECT_NE(tape_file_name(0, 12.34), tape_file_name(0, 12.3));
  EXPECT_EQ(tape_file_name(0, 12.34), "0.0_12.34.html");
  EXPECT_EQ(tape_file_name(12.35, 12.5), "12.35_12.5.html");
  EXPECT_EQ(sub_file_name(0, 12.5, 3, 4.25), "0.0_12.5_sub_3.0_4.25.html");
  EXPECT_EQ(sub_file_name(0, 20, 5, 10), "0.0_20.0_sub_5.0_10.0.html");
  EXPECT_EQ(parent_info_text(0, 20), "母码带: 0.0 ~ 20.0 m");
  EXPECT_EQ(parent_info_text(1.25, 12.34), "母码带: 1.25 ~ 12.34 m");
}

// What print files call a tape: the metres as typed, without the zeros that end them.
TEST(PrintTitles, NameTheKindAndTheStretch) {
  EXPECT_EQ(old_tape_title(0, 20), "旧码带 0–20 m");
  EXPECT_EQ(old_tape_title(0.07, 1.13), "旧码带 0.07–1.13 m");
  EXPECT_EQ(old_tape_title(12.5, 12.6), "旧码带 12.5–12.6 m");
  // The parent's stretch is part of the title, so 5–10 m of a 20 m parent and of a 300 m parent
  // read differently.
  EXPECT_EQ(sub_tape_title(5, 10, 0, 20), "子码带 5–10 m（母码带 0–20 m）");
  EXPECT_EQ(sub_tape_title(5, 10, 0, 300), "子码带 5–10 m（母码带 0–300 m）");
  // A piece's edges as the arithmetic needs them: 0.58 m is just above 0.58.
  EXPECT_EQ(sub_tape_title(0.5800000000000001, 0.64, 0, 20), "子码带 0.58–0.64 m（母码带 0–20 m）");
}

// Both kinds plan from the typed texts; the sub-tape carries its parent's end as the code-book end.
TEST(OldTapeKinds, PlanJobsFromTheEntries) {
  testing_support::TempFolder app("old_tape_kinds");
  const AppFolders folders = folders_beside(app.path());
  // plan refuses a missing code folder, so it has to exist before the loop; the output folder is
  // left to plan.
  std::filesystem::create_directories(folders.code_folder);
  const struct {
    // A pointer to the base lets one table hold both kinds. A parent tape's book end is its own
    // end, so "0", "20" gives {0, 20, 20}.
    std::shared_ptr<const TapeKind> kind;
    const char* start;
    const char* end;
    TapeRange request;
    const char* file;
  } cases[] = {
      {std::make_shared<ParentTape>(), "0", "20", {0, 20, 20}, "0.0_20.0.html"},
      {std::make_shared<ParentTape>(), "12.35", "12.5", {12.35, 12.5, 12.5}, "12.35_12.5.html"},
      {std::make_shared<SubTape>(0, 20), "5", "10", {5, 10, 20}, "0.0_20.0_sub_5.0_10.0.html"},
      {std::make_shared<SubTape>(1.25, 12.34),
       "1.25",
       "12.34",
       {1.25, 12.34, 12.34},
       "1.25_12.34_sub_1.25_12.34.html"},
  };
  for (const auto& c : cases) {
    const GenerationJob job = c.kind->plan(c.start, c.end, folders);
    EXPECT_EQ(job.request.start, c.request.start) << c.file;
    EXPECT_EQ(job.request.end, c.request.end) << c.file;
    EXPECT_EQ(job.request.book_end, c.request.book_end) << c.file;
    EXPECT_EQ(job.output_file, folders.output_folder / c.file);
    EXPECT_EQ(job.output_folder, folders.output_folder);
    EXPECT_EQ(job.code_folder, folders.code_folder);
    EXPECT_EQ(c.kind->entry_scene(), FailureScene::entries);
  }
}

TEST(OldTapeKinds, RefuseWithTheTextTheWindowShows) {
  testing_support::TempFolder app("old_tape_refusals");
  const AppFolders folders = folders_beside(app.path());
  const auto shown = [&](const TapeKind& kind, const char* start, const char* end) {
    try {
      (void)kind.plan(start, end, folders);
    } catch (...) {
      return shown_failure(kind.entry_scene(), std::current_exception()).text;
    }
    // A lambda without a declared return type needs the same type from every return, so a bare
    // literal would not compile here.
    return std::string("accepted");
  };
  // Entries are checked before the folders, and a missing code folder is found after the output folder was
  // made.
  EXPECT_EQ(shown(ParentTape(), "5", "5"), "输入的码带长度无效: 码带终点必须大于码带起点");
  EXPECT_FALSE(std::filesystem::exists(folders.output_folder));
  EXPECT_EQ(shown(ParentTape(), "0", "1"),
            "发生错误: 请将 code_ims 文件夹放在程序同一目录下:\n" + folders.code_folder.string());
  EXPECT_TRUE(std::filesystem::is_directory(folders.output_folder));
  // Must stay after the missing-folder check above; from here on a refusal can only come from the
  // entries.
  std::filesystem::create_directories(folders.code_folder);
  // 19~21 is in order by itself, so only the parent's range refuses it; 3~2 below lies inside the
  // parent and fails on order alone.
  EXPECT_EQ(shown(SubTape(0, 20), "19", "21"), "输入的码带长度无效: 子码带必须在母码带 0.0~20.0 m 范围内");
  EXPECT_EQ(shown(SubTape(0, 20), "3", "2"), "输入的码带长度无效: 子码带终点必须大于子码带起点");
  EXPECT_EQ(shown(SubTape(0, 20), "0", "20"), "accepted");
}

}  // namespace
}  // namespace tape::old_tape
