#include "new_tape_entry.h"

#include <gtest/gtest.h>

#include <string>

#include "../support/code_folder.h"
#include "failures.h"
#include "new_tape_text.h"

namespace tape::new_tape {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

// What a Generate click shows: the file name when the entries pass, else the error box text.
std::string shown(std::string_view start, std::string_view end, const AppFolders& folders) {
  const NewTape kind;
  try {
    return kind.plan(start, end, folders).output_file.filename().string();
  } catch (...) {
    return shown_failure(kind.entry_scene(), std::current_exception()).text;
  }
}

// Several rows break two rules at once to fix which one is reported: "5000" to "4900" is above the
// limit and reversed, and the limit wins; "-1" to "0" has a bad start and a bad end, and the start
// wins.
TEST(NewTapeEntries, AreCheckedInTheirOrder) {
  TempFolder app("new_tape_entries");
  const AppFolders folders = folders_beside(app.path());
  // Accepted rows go through the whole plan, which also looks for the code folder; without it they
  // would show the missing-folder text instead of a file name.
  fs::create_directories(folders.code_folder);
  const struct {
    const char* start;
    const char* end;
    const char* shown;
  } cases[] = {
      {"0", "4800", "0.0_4800.0.html"},
      {"0", "4800.01", "输入的码带长度无效: 码带终点必须小于或等于4800"},
      {"5000", "4900", "输入的码带长度无效: 码带终点必须小于或等于4800"},
      {"5", "5", "输入的码带长度无效: 码带终点必须大于起点"},
      {"0", "0", "输入的码带长度无效: 码带终点必须大于零"},
      {"-1", "0", "输入的码带长度无效: 码带起点必须大于或等于零"},
      {"0.001", "1", "输入的码带长度无效: 最多保留小数点后两位，请重新输入！"},
      {"1.5e-5", "1", "输入的码带长度无效: 最多保留小数点后两位，请重新输入！"},
      {"1e-5", "1", "发生错误: 无法确定码带起点的小数位数: 1e-05"},
      {"0", "nan", "发生错误: 无法确定码带终点的小数位数: nan"},
      {"0", "inf", "发生错误: 无法确定码带终点的小数位数: inf"},
      {"abc", "1", "输入的码带长度无效: 不是有效的数字: 'abc'"},
      {"12.35", "12.5", "12.35_12.5.html"},
      {"-0", "100", "-0.0_100.0.html"},
      {"0", "0.01", "0.0_0.01.html"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(c.start, c.end, folders), c.shown) << c.start << ", " << c.end;
}

TEST(NewTapePlan, CreatesTheOutputFolderThenChecksBothFolders) {
  TempFolder app("new_tape_plan");
  const AppFolders folders = folders_beside(app.path());
  // A missing folder's text stands alone, without the general prefix.
  EXPECT_EQ(shown("0", "1", folders),
            "请将 code_ims 文件夹放在程序同一目录下:\n" + folders.code_folder.string());
  EXPECT_TRUE(fs::is_directory(folders.output_folder));

  fs::create_directory(folders.code_folder);
  const GenerationJob job = NewTape().plan("12.35", "12.5", folders);
  EXPECT_EQ(job.output_file, folders.output_folder / "12.35_12.5.html");
  EXPECT_EQ(job.output_folder, folders.output_folder);
  EXPECT_EQ(job.code_folder, folders.code_folder);
  // Compared exactly: the job carries the typed value, not one rounded to a column edge.
  EXPECT_EQ(job.request.start, 12.35);
  EXPECT_EQ(job.request.end, 12.5);
  // Bad entries fail before any folder is touched.
  fs::remove_all(folders.output_folder);
  EXPECT_THROW((void)NewTape().plan("5", "5", folders), InvalidInput);
  EXPECT_FALSE(fs::exists(folders.output_folder));
}

// What print files call a new tape: the metres as typed, without the zeros that end them.
TEST(PrintTitles, NameTheKindAndTheStretch) {
  EXPECT_EQ(new_tape_title(0, 800), "新码带 0–800 m");
  EXPECT_EQ(new_tape_title(4700.08, 4700.3), "新码带 4700.08–4700.3 m");
  EXPECT_EQ(new_tape_title(-0.0, 5), "新码带 0–5 m");
}

}  // namespace
}  // namespace tape::new_tape
