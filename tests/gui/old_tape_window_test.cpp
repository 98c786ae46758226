/*
 * Drives a real OldTapeWindow through its parent and sub-tape pages and checks labels, entries,
 * stack order, message boxes and written files. The fixture writes the code pages first, and the
 * window is built from folders_ on first use, so a test that needs a broken folder changes it
 * before touching the window. Tests of accepted ranges mostly use generate(), which expects a
 * loading window and waits for the box; refused ones enter and click by themselves and expect no
 * loading window. The later tests cover overlapping runs, the help and folder buttons, and closing
 * the window during a run.
 */
#include "old_tape_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../support/code_folder.h"
#ifndef _WIN32
#include "../support/page_gate.h"
#endif
#include "app_folders.h"
#include "code_pipeline.h"
#include "failures.h"
#include "file_system.h"
#include "gui_support.h"
#include "old_tape_entry.h"

// In the test helpers' namespace, so that they need no using-declarations here.
namespace tape::gui_testing {
namespace {

namespace fs = std::filesystem;
using old_tape::OldTapeWindow;
using testing_support::document_codes;
using testing_support::document_length;
using testing_support::read_text;
using testing_support::TempFolder;
using testing_support::write_code_pages;

const BoxSeen SUCCESS_BOX{"成功", "码带生成成功,文件已保存至程序目录下Vantrel文件夹"};

// The message _parse_range gives for the texts, which the window shows after its own prefix.
std::string parse_message(const std::string& start, const std::string& end) {
  // The expected text comes from the parser itself, so the window tests check the prefix and the
  // passing on of the message, not its wording. An exception of another type escapes and fails the
  // test.
  try {
    (void)old_tape::_parse_range(start, end);
  } catch (const InvalidInput& e) {
    return e.what();
  }
  // Matches no real message, so a comparison fails visibly if the parser starts to accept the
  // texts.
  return "(accepted)";
}

// A missing folder gives an empty list, so a check that nothing was written holds whether or not
// the folder was made. The order of the names is unspecified; the tests here only ask whether
// there are any.
std::vector<std::string> files_in(const fs::path& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

// A program folder with the pages of book 46 (enough for 20 m) and the window of that folder, shown.
class OldTapeWindowTest : public WindowTest<OldTapeWindow> {
 protected:
  OldTapeWindowTest() : WindowTest("old_tape_window") { write_code_pages(folders_.code_folder, 1, 46); }

  // Enters a parent range and switches to the sub-tape page.
  void open_sub_page(const std::string& start, const std::string& end) {
    // A failed ASSERT in this helper ends only the helper, and the calling test goes on. Using
    // window_ directly is fine here because window() has already built it.
    enter(window(), start, end);
    click(window(), "btn_sub");
    ASSERT_EQ(window_->mode(), OldTapeWindow::Mode::sub);
  }

  // Generates from the entries and waits for the result.
  BoxSeen generate(const std::string& start, const std::string& end) {
    // Fits only ranges that start a run, and only while no other run is in progress, since exactly
    // one loading window is expected.
    click_generate(start, end);
    EXPECT_EQ(loading_windows().size(), 1u);
    return take_box();
  }

  [[nodiscard]] fs::path output(const std::string& name) const { return folders_.output_folder / name; }
};

TEST_F(OldTapeWindowTest, SubPageShowsTheParentRangeAndBackRefillsIt) {
  // The info line and the refilled entries come from the parsed numbers, not from the typed text:
  // "0" returns as "0.0", and " 3.5" loses its space.
  const struct {
    const char* start;
    const char* end;
    const char* info;
    const char* refill_start;
    const char* refill_end;
  } cases[] = {
      {"0", "20", "母码带: 0.0 ~ 20.0 m", "0.0", "20.0"},
      {" 3.5", "7.25 ", "母码带: 3.5 ~ 7.25 m", "3.5", "7.25"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    open_sub_page(c.start, c.end);
    EXPECT_EQ(text_of(window(), "label_start"), "请输入子码带起点(m):");
    EXPECT_EQ(text_of(window(), "label_end"), "请输入子码带终点(m):");
    EXPECT_EQ(text_of(window(), "parent_info"), c.info);
    EXPECT_EQ(text_of(window(), "entry_start"), "");
    EXPECT_EQ(text_of(window(), "entry_end"), "");
    EXPECT_EQ(stack_order(window()).back(), "btn_back");

    // These sub-tape entries must be dropped on the way back; the refill below has to show the
    // parent range instead of 5 and 6.
    enter(window(), "5", "6");
    click(window(), "btn_back");
    EXPECT_EQ(window_->mode(), OldTapeWindow::Mode::parent);
    EXPECT_EQ(text_of(window(), "label_start"), "请输入码带起点(m):");
    EXPECT_EQ(text_of(window(), "label_end"), "请输入码带终点(m):");
    EXPECT_EQ(text_of(window(), "parent_info"), "");
    EXPECT_EQ(text_of(window(), "entry_start"), c.refill_start);
    EXPECT_EQ(text_of(window(), "entry_end"), c.refill_end);
    // btn_sub is last because nothing has been generated yet; after a success btn_open follows it.
    EXPECT_EQ(stack_order(window()).back(), "btn_sub");
    EXPECT_TRUE(named<QPushButton>(window(), "btn_back")->isHidden());
  }
  EXPECT_TRUE(open_boxes().empty());
}

TEST_F(OldTapeWindowTest, SubPageNeedsAValidParentRange) {
  const struct {
    const char* start;
    const char* end;
  } cases[] = {{"", ""}, {"abc", "20"}, {"20", "10"}, {"0", "1.234"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " / " + c.end);
    enter(window(), c.start, c.end);
    click(window(), "btn_sub");
    EXPECT_EQ(take_box(),
              (BoxSeen{"错误", "请先输入有效的母码带起点和终点: " + parse_message(c.start, c.end)}));
    // The page stays as it was.
    EXPECT_EQ(window_->mode(), OldTapeWindow::Mode::parent);
    // A refused range must not be kept as the parent, not even in part.
    EXPECT_FALSE(window_->parent_range());
    EXPECT_EQ(text_of(window(), "label_start"), "请输入码带起点(m):");
    EXPECT_EQ(text_of(window(), "entry_start"), c.start);
    EXPECT_EQ(text_of(window(), "entry_end"), c.end);
    EXPECT_EQ(stack_order(window()).back(), "btn_sub");
  }
}

TEST_F(OldTapeWindowTest, RefusedEntriesStartNoGeneration) {
  // The sub-tape rows break one rule each: 19 to 21 is in order but passes the parent's end at 20,
  // while 10 to 5 lies inside the parent but is reversed.
  const struct {
    bool sub_page;  // entered from the parent range 0 ~ 20
    const char* start;
    const char* end;
    std::string text;
  } cases[] = {
      {false, "abc", "1", "输入的码带长度无效: " + parse_message("abc", "1")},
      {false, "", "", "输入的码带长度无效: " + parse_message("", "")},
      {false, "0", "20.001", "输入的码带长度无效: 最多保留小数点后两位，请重新输入！"},
      {false, "5", "5", "输入的码带长度无效: 码带终点必须大于码带起点"},
      {true, "19", "21", "输入的码带长度无效: 子码带必须在母码带 0.0~20.0 m 范围内"},
      {true, "10", "5", "输入的码带长度无效: 子码带终点必须大于子码带起点"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " / " + c.end);
    if (c.sub_page) open_sub_page("0", "20");
    enter(window(), c.start, c.end);
    click(window(), "btn_generate");
    EXPECT_TRUE(loading_windows().empty());
    EXPECT_EQ(take_box(), (BoxSeen{"错误", c.text}));
    EXPECT_EQ(window_->mode(), c.sub_page ? OldTapeWindow::Mode::sub : OldTapeWindow::Mode::parent);
    // Returns to the parent page, since the next case may enter a parent range and needs btn_sub,
    // which the sub-tape page does not show.
    if (c.sub_page) click(window(), "btn_back");
  }
  EXPECT_TRUE(files_in(folders_.output_folder).empty());
  EXPECT_TRUE(named<QPushButton>(window(), "btn_open")->isHidden());
}

TEST_F(OldTapeWindowTest, MissingCodeFolderIsReportedAfterTheOutputFolderIsMade) {
  fs::remove_all(folders_.code_folder);
  enter(window(), "0", "20");
  click(window(), "btn_generate");
  EXPECT_TRUE(loading_windows().empty());
  // This window puts the general prefix before the folder message.
  EXPECT_EQ(take_box(), (BoxSeen{"错误", "发生错误: 请将 code_ims 文件夹放在程序同一目录下:\n" +
                                             path_text(folders_.code_folder)}));
  EXPECT_TRUE(fs::is_directory(folders_.output_folder));
  EXPECT_TRUE(files_in(folders_.output_folder).empty());
}

TEST_F(OldTapeWindowTest, AFileNamedVantrelIsSaidToBeNoFolder) {
  fs::remove_all(folders_.output_folder);
  std::ofstream(folders_.output_folder) << "a file where the folder should be";
  enter(window(), "0", "20");
  click(window(), "btn_generate");
  EXPECT_TRUE(loading_windows().empty());
  EXPECT_EQ(take_box(), (BoxSeen{"错误", "发生错误: 不是文件夹: " + path_text(folders_.output_folder)}));
  EXPECT_EQ(testing_support::read_text(folders_.output_folder), "a file where the folder should be");
}

TEST_F(OldTapeWindowTest, ACopiedCodePageIsRefusedBeforeAnythingIsWritten) {
  // Removed first: MinGW's copy_file refuses to overwrite whatever the options say.
  fs::remove(code_page_path(folders_.code_folder, 1));
  // Page 1 now has the content of page 2 under its own name, so both names must appear in the
  // message.
  fs::copy_file(code_page_path(folders_.code_folder, 2), code_page_path(folders_.code_folder, 1));
  // generate() also expects a loading window, so the duplicate is found by the run itself and not
  // when the entries are checked.
  EXPECT_EQ(generate("0", "20"), (BoxSeen{"错误", "生成码带时发生错误: im1.html 与 im2.html 的图形相同"}));
  EXPECT_TRUE(files_in(folders_.output_folder).empty());
}

TEST_F(OldTapeWindowTest, ParentAndSubTapeEndToEnd) {
  EXPECT_EQ(generate("0", "20"), SUCCESS_BOX);
  EXPECT_TRUE(loading_windows().empty());
  const std::vector<std::int64_t> parent = document_codes(read_text(output("0.0_20.0.html")));
  // 20 m at 2 cm a column is 1000 columns, and each column has two codes, which makes 2000.
  ASSERT_EQ(parent.size(), 2000u);
  // The highest code is the book number, so the pages 1 to 46 written by the fixture are just
  // enough.
  EXPECT_EQ(*std::max_element(parent.begin(), parent.end()), 46);
  EXPECT_EQ(window_->last_output_dir(), normalise_path(folders_.output_folder));
  EXPECT_EQ(stack_order(window()),
            (std::vector<std::string>{"label_start", "entry_start", "label_end", "entry_end", "parent_info",
                                      "btn_generate", "btn_sub", "btn_open"}));

  // The entries still hold the parent range.
  click(window(), "btn_sub");
  EXPECT_EQ(text_of(window(), "parent_info"), "母码带: 0.0 ~ 20.0 m");
  // btn_back takes the place of btn_sub, and btn_open stays last because a tape has already been
  // generated.
  const std::vector<std::string> sub_order{"label_start", "entry_start",  "label_end", "entry_end",
                                           "parent_info", "btn_generate", "btn_back",  "btn_open"};
  EXPECT_EQ(stack_order(window()), sub_order);

  EXPECT_EQ(generate("5", "10"), SUCCESS_BOX);
  const std::string sub = read_text(output("0.0_20.0_sub_5.0_10.0.html"));
  EXPECT_EQ(document_length(sub), 250);
  // The codes are stored as one row of 1000 followed by the other. Metres 5 to 10 are columns 250
  // to 499, so the sub-tape must hold parent codes 250 to 499 and then 1250 to 1499, the same
  // columns of the second row.
  std::vector<std::int64_t> expected(parent.begin() + 250, parent.begin() + 500);
  expected.insert(expected.end(), parent.begin() + 1250, parent.begin() + 1500);
  EXPECT_EQ(document_codes(sub), expected);
  EXPECT_EQ(window_->mode(), OldTapeWindow::Mode::sub);
  EXPECT_EQ(stack_order(window()), sub_order);

  click(window(), "btn_back");
  EXPECT_EQ(stack_order(window()).back(), "btn_open");
  // Counted from the end, index 1 is the widget just above btn_open.
  EXPECT_EQ(stack_order(window()).rbegin()[1], "btn_sub");
}

TEST_F(OldTapeWindowTest, FailedGenerationNamesTheMissingPageAndKeepsTheButtonHidden) {
  // Page 10 is within the book that 0 to 20 m needs, so the run starts normally and fails only
  // when it comes to the missing page.
  const fs::path missing = code_page_path(folders_.code_folder, 10);
  fs::remove(missing);
  const BoxSeen box = generate("0", "20");
  EXPECT_EQ(box.title, "错误");
  EXPECT_EQ(box.text.rfind("生成码带时发生错误: ", 0), 0u) << box.text;
  EXPECT_NE(box.text.find(path_text(missing)), std::string::npos) << box.text;
  EXPECT_TRUE(loading_windows().empty());
  EXPECT_TRUE(named<QPushButton>(window(), "btn_open")->isHidden());
  EXPECT_TRUE(window_->last_output_dir().empty());
  EXPECT_TRUE(files_in(folders_.output_folder).empty());
}

TEST_F(OldTapeWindowTest, OverlappingGenerationsEachReport) {
  enter(window(), "0", "20");
  click(window(), "btn_generate");
  // Typed over while the first run may still be going; the file 0.0_20.0.html checked below shows
  // that this run kept the range it was started with.
  enter(window(), "0", "10");
  click(window(), "btn_generate");
  EXPECT_EQ(loading_windows().size(), 2u);
  ASSERT_TRUE(wait_for_boxes(2));
  // open_boxes() returns its own list, so closing a box does not disturb the loop. Both runs give
  // the same text, so it does not matter which one finishes first.
  for (QMessageBox* box : open_boxes()) EXPECT_EQ(close_box(box), SUCCESS_BOX);
  EXPECT_TRUE(loading_windows().empty());
  EXPECT_TRUE(fs::exists(output("0.0_20.0.html")));
  EXPECT_TRUE(fs::exists(output("0.0_10.0.html")));
}

// The help opens the user guide beside the program in the browser, or says it is not there.
TEST_F(OldTapeWindowTest, HelpOpensTheUserGuideBesideTheProgram) {
  // Must exist before the first click, because it catches openUrl calls only while it lives.
  const OpenedUrls opened;
  // The u8 literal is read as UTF-8 on each platform, so the Chinese file name does not depend on
  // the system's code page.
  const fs::path guide = folders_.app_dir / fs::path(u8"使用说明.html");
  click(window(), "btn_help");
  EXPECT_EQ(take_box(), (BoxSeen{"错误", "找不到使用说明: " + path_text(guide)}));
  EXPECT_TRUE(opened.urls().empty());

  // The guide appears while the window is open, so this click succeeds only if the file is looked
  // for at each click.
  std::ofstream(guide) << "<html></html>";
  click(window(), "btn_help");
  EXPECT_TRUE(open_boxes().empty());
  // Stops the test here if nothing was opened, before urls()[0] is read.
  ASSERT_EQ(opened.urls().size(), 1u);
  EXPECT_EQ(opened.urls()[0], QUrl::fromLocalFile(qt_text(path_text(guide))));
}

TEST_F(OldTapeWindowTest, OpenFolderOpensTheLastOutputFolderWhileItExists) {
  const OpenedUrls opened;
  // Called directly, because a hidden button cannot be clicked.
  window()->on_open_folder();  // before any generation, when its button is still hidden
  EXPECT_EQ(take_box(), (BoxSeen{"错误", "还没有生成码带，或文件夹不存在"}));

  ASSERT_EQ(generate("0", "20"), SUCCESS_BOX);
  click(window(), "btn_open");
  EXPECT_TRUE(open_boxes().empty());
  ASSERT_EQ(opened.urls().size(), 1u);
  EXPECT_EQ(fs::path(opened.urls()[0].toLocalFile().toStdString()), normalise_path(folders_.output_folder));

  // The window still remembers this folder, so the next click tests that its existence is checked
  // again. The count of one URL shows that nothing further was opened, and the button stays in
  // place.
  fs::remove_all(folders_.output_folder);
  click(window(), "btn_open");
  EXPECT_EQ(take_box(), (BoxSeen{"错误", "还没有生成码带，或文件夹不存在"}));
  EXPECT_EQ(opened.urls().size(), 1u);
  EXPECT_FALSE(named<QPushButton>(window(), "btn_open")->isHidden());
}

// Holding a generation takes a named pipe in place of a code page, which Windows cannot put into a folder.
#ifndef _WIN32
TEST_F(OldTapeWindowTest, ClosingTheWindowDuringAGenerationLeavesNoFile) {
  // The generation is held while it reads the page of its last code, so the window closes while it runs.
  testing_support::PageGate gate(code_page_path(folders_.code_folder, 46));
  // Not generate(), which would wait for a box that cannot come while the run is held.
  click_generate("0", "20");
  // Makes sure the run is really reading the page before the window closes; otherwise the test
  // could pass without any overlap.
  ASSERT_TRUE(gate.wait_until_reached());
  window_->close();
  // Released only after close(), so the run goes on to its end with the window already closed.
  gate.release();
  window_.reset();
  settle();
  // Looked at only after the window is destroyed and the posted events have run, so that a late
  // write would be seen.
  EXPECT_TRUE(files_in(folders_.output_folder).empty());
  EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}
#endif

}  // namespace
}  // namespace tape::gui_testing
