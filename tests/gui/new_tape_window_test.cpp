/*
 * Drives a real NewTapeWindow by typing entries and clicking Generate, then checks the message
 * box, loading window, files and buttons that follow. The window is built from folders_ on first
 * use, so a test prepares or breaks its folders before it calls generate(). A refused entry or
 * folder shows its box with no loading window. An accepted range opens one loading window, and
 * take_box() then waits for the result of the run.
 */
#include "new_tape_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../support/code_folder.h"
#include "app_folders.h"
#include "file_system.h"
#include "gui_support.h"

// In the test helpers' namespace, so that they need no using-declarations here.
namespace tape::gui_testing {
namespace {

namespace fs = std::filesystem;
using new_tape::NewTapeWindow;
using testing_support::TempFolder;

// With 0 as the search position, rfind can match only at the very start, so a prefix found later
// in the text does not count.
bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// A program folder with an empty code folder (pages are added where a generation must succeed) and its
// window.
class NewTapeWindowTest : public WindowTest<NewTapeWindow> {
 protected:
  NewTapeWindowTest() : WindowTest("new_tape_window") { fs::create_directories(folders_.code_folder); }

  // Does not wait for the result, so a test can count the loading windows before it takes the box.
  void generate(const std::string& start, const std::string& end) { click_generate(start, end); }
};

// Some rows break two rules at once and so fix which check comes first: 5000 to 4900 is above the
// limit and also reversed, yet reports the limit; 0 to 0 is not above its start either, yet
// reports the rule about zero.
TEST_F(NewTapeWindowTest, EntriesAreCheckedInTheirOrderBeforeAnyGeneration) {
  const struct {
    const char* start;
    const char* end;
    const char* text;  // the whole message; with `contains`, only its start
    // When null, the message must equal `text`; otherwise it must start with `text` and hold this
    // part somewhere.
    const char* contains;
  } refused[] = {
      {"0", "4800.01", "输入的码带长度无效: 码带终点必须小于或等于4800", nullptr},
      {"5000", "4900", "输入的码带长度无效: 码带终点必须小于或等于4800", nullptr},
      {"5", "5", "输入的码带长度无效: 码带终点必须大于起点", nullptr},
      {"0", "0", "输入的码带长度无效: 码带终点必须大于零", nullptr},
      {"-1", "5", "输入的码带长度无效: 码带起点必须大于或等于零", nullptr},
      {"0.001", "1", "输入的码带长度无效: 最多保留小数点后两位，请重新输入！", nullptr},
      {"1e-5", "1", "发生错误: ", "1e-05"},
      {"abc", "1", "输入的码带长度无效: ", "abc"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(std::string(c.start) + " / " + c.end);
    generate(c.start, c.end);
    EXPECT_TRUE(loading_windows().empty());
    const BoxSeen box = take_box();
    EXPECT_EQ(box.title, "错误");
    if (c.contains) {
      EXPECT_TRUE(starts_with(box.text, c.text)) << box.text;
      EXPECT_NE(box.text.find(c.contains), std::string::npos) << box.text;
    } else {
      EXPECT_EQ(box.text, c.text);
    }
  }

  // Accepted: a run starts; without code pages it ends in the generation's own error.
  generate("0", "4800");
  EXPECT_EQ(loading_windows().size(), 1u);
  const BoxSeen box = take_box();
  EXPECT_EQ(box.title, "错误");
  EXPECT_TRUE(starts_with(box.text, "生成码带时发生错误: ")) << box.text;
}

TEST_F(NewTapeWindowTest, FolderProblemsAreShownWithoutTheGeneralPrefix) {
  fs::remove_all(folders_.code_folder);
  generate("0", "1");
  EXPECT_TRUE(loading_windows().empty());
  EXPECT_EQ(take_box(),
            (BoxSeen{"错误", "请将 code_ims 文件夹放在程序同一目录下:\n" + path_text(folders_.code_folder)}));
  // The output folder exists although the run was refused, so it is made before the code folder is
  // checked.
  EXPECT_TRUE(fs::is_directory(folders_.output_folder));
}

// A file where Vantrel, or a folder above it, should be: said as the folder that cannot be one, and the file
// left as it was.
TEST_F(NewTapeWindowTest, OutputFolderThatCannotBeMadeIsAGeneralFailure) {
  const fs::path blocker = app_dir_.path() / "blocker";
  std::ofstream(blocker) << "a file where a folder should go";
  // Has to be set before generate(), whose first call builds the window from folders_.
  folders_.output_folder = blocker / "Vantrel";
  generate("0", "1");
  EXPECT_TRUE(loading_windows().empty());
  // The path named is the output folder, not the blocking file above it.
  EXPECT_EQ(take_box(), (BoxSeen{"错误", "发生错误: 不是文件夹: " + path_text(folders_.output_folder)}));
  EXPECT_EQ(testing_support::read_text(blocker), "a file where a folder should go");
}

TEST_F(NewTapeWindowTest, AFileNamedVantrelIsSaidToBeNoFolder) {
  // Frees the path for the file; remove_all does not fail when nothing is there.
  fs::remove_all(folders_.output_folder);
  std::ofstream(folders_.output_folder) << "a file where the folder should be";
  generate("0", "1");
  EXPECT_TRUE(loading_windows().empty());
  EXPECT_EQ(take_box(), (BoxSeen{"错误", "发生错误: 不是文件夹: " + path_text(folders_.output_folder)}));
  EXPECT_EQ(testing_support::read_text(folders_.output_folder), "a file where the folder should be");
}

TEST_F(NewTapeWindowTest, GenerationEndToEnd) {
  testing_support::write_code_pages(folders_.code_folder, 1, 700);
  generate("12.35", "12.5");
  EXPECT_EQ(loading_windows().size(), 1u);
  EXPECT_EQ(take_box(), (BoxSeen{"成功", "码带生成成功,文件已保存至程序目录下Vantrel文件夹"}));
  EXPECT_TRUE(loading_windows().empty());
  const std::string document = testing_support::read_text(folders_.output_folder / "12.35_12.5.html");
  // 0.15 m at 2 cm a column is 7.5 columns, which comes out as 8 whole ones.
  EXPECT_EQ(testing_support::document_length(document), 8);
  EXPECT_EQ(window()->last_output_dir(), normalise_path(folders_.output_folder));
  // btn_open is in the stack only because the run succeeded.
  EXPECT_EQ(stack_order(window()), (std::vector<std::string>{"label_start", "entry_start", "label_end",
                                                             "entry_end", "btn_generate", "btn_open"}));
}

TEST_F(NewTapeWindowTest, FailedGenerationIsReportedInsteadOfSuccess) {
  generate("12.35", "12.5");
  const BoxSeen box = take_box();
  EXPECT_EQ(box.title, "错误");
  EXPECT_TRUE(starts_with(box.text, "生成码带时发生错误: ")) << box.text;
  EXPECT_NE(box.text.find(path_text(folders_.code_folder)), std::string::npos) << box.text;
  EXPECT_TRUE(loading_windows().empty());
  // isHidden() reports the button's own state, whatever its parents show.
  EXPECT_TRUE(named<QPushButton>(window(), "btn_open")->isHidden());
  EXPECT_TRUE(window()->last_output_dir().empty());
}

}  // namespace
}  // namespace tape::gui_testing
