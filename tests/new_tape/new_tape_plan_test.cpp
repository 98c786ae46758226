/*
 * Tests the functions beneath the new-tape kind directly: the entry check, the file name and the
 * plan that joins them with the folders. The entry check touches no folder, so its table runs
 * without any. The plan test moves through folder states in order, from no code folder, to both
 * present, to an output folder removed again.
 */
#include "new_tape_plan.h"

#include <gtest/gtest.h>

#include <string>

#include "../support/code_folder.h"
#include "failures.h"

namespace tape::new_tape {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

// The text the window shows for the entries, as the window's handler prefixes it.
std::string shown(std::string_view start, std::string_view end) {
  // The prefix added here depends on the type caught, so each expected text also fixes whether the
  // entry fails as InvalidInput or as GeneralFailure. "1.5e-5" is the first kind and "1e-5" the
  // second.
  try {
    (void)check_entries(start, end);
  } catch (const InvalidInput& e) {
    return std::string("输入的码带长度无效: ") + e.what();
  } catch (const GeneralFailure& e) {
    return std::string("发生错误: ") + e.what();
  }
  return "accepted";
}

TEST(NewTapeEntries, AreCheckedInTheirOrder) {
  const struct {
    const char* start;
    const char* end;
    const char* shown;
  } cases[] = {
      {"0", "4800", "accepted"},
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
      {"12.35", "12.5", "accepted"},
      {"-0", "100", "accepted"},
      {"0", "0.01", "accepted"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(c.start, c.end), c.shown) << c.start << ", " << c.end;
}

TEST(NewTapeFileName, WritesBothEndsAsShortestText) {
  // Whole metres keep ".0", and negative zero keeps its sign, so "-0" and "0" give different file
  // names.
  EXPECT_EQ(file_name(0, 100), "0.0_100.0.html");
  EXPECT_EQ(file_name(12.35, 12.5), "12.35_12.5.html");
  EXPECT_EQ(file_name(-0.0, 100), "-0.0_100.0.html");
}

TEST(NewTapePlan, CreatesTheOutputFolderThenChecksBothFolders) {
  TempFolder app("new_tape_plan");
  const AppFolders folders = folders_beside(app.path());
  try {
    (void)plan_new_tape("0", "1", folders);
    // Reached only if the plan succeeds without a code folder; without it the test would pass
    // silently in that case.
    ADD_FAILURE() << "no failure without a code folder";
  } catch (const FolderMissing& e) {
    EXPECT_EQ(std::string(e.what()), "请将 code_ims 文件夹放在程序同一目录下:\n" + folders.code_folder.string());
  }
  // The failed plan above must already have made the output folder, so this check comes before
  // anything else could create it.
  EXPECT_TRUE(fs::is_directory(folders.output_folder));

  fs::create_directory(folders.code_folder);
  const GenerationJob job = plan_new_tape("12.35", "12.5", folders);
  EXPECT_EQ(job.output_file, folders.output_folder / "12.35_12.5.html");
  EXPECT_EQ(job.output_folder, folders.output_folder);
  EXPECT_EQ(job.request.start, 12.35);
  EXPECT_EQ(job.request.end, 12.5);
  // Bad entries fail before any folder is touched.
  fs::remove_all(folders.output_folder);
  // The output folder was removed just before, so a plan that created folders ahead of checking
  // the entries would bring it back and be noticed below.
  EXPECT_THROW((void)plan_new_tape("5", "5", folders), InvalidInput);
  EXPECT_FALSE(fs::exists(folders.output_folder));
}

}  // namespace
}  // namespace tape::new_tape
