// The print-file choice of both windows: where it stands, what it remembers between runs, and the print files
// a generation writes with it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QTest>
#include <filesystem>
#include <string>

#include "../support/code_folder.h"
#include "file_system.h"
#include "gui_support.h"
#include "new_tape_window.h"
#include "old_tape_window.h"

// In the test helpers' namespace, so that they need no using-declarations here.
namespace tape::gui_testing {
namespace {

namespace fs = std::filesystem;
using old_tape::OldTapeWindow;
using testing_support::read_text;
using testing_support::write_code_pages;

const BoxSeen SUCCESS_BOX{"成功", "码带生成成功,文件已保存至程序目录下Vantrel文件夹"};

// Chooses an entry of the list by its shown text, as a click in the list does.
void choose(const QWidget* window, const char* shown) {
  auto* combo = named<QComboBox>(window, "combo_print");
  const int index = combo->findText(QString::fromUtf8(shown));
  // The list gives -1 for a text it does not hold, and setting that index would clear the
  // selection. The assertion leaves this helper alone: the calling test runs on with the choice it
  // had.
  ASSERT_GE(index, 0) << shown;
  combo->setCurrentIndex(index);
}

// A spin box clamps a value to its range and rounds it to its decimals, so a test has to pass
// sizes the boxes can hold exactly. Setting them works even while they are hidden.
void set_roll(const QWidget* window, double width, double length) {
  named<QDoubleSpinBox>(window, "entry_roll_width")->setValue(width);
  named<QDoubleSpinBox>(window, "entry_roll_length")->setValue(length);
}

class PrintChoiceTest : public WindowTest<OldTapeWindow> {
 protected:
  // The code pages are on disk before a test body first asks for the window.
  PrintChoiceTest() : WindowTest("print_choice") { write_code_pages(folders_.code_folder, 1, 46); }

  // Closes the window and opens it again, as a second run of the program does.
  void reopen() {
    // The old window is destroyed and its pending events are run before the next one is built, so
    // the new window can know the choice only from what was stored. Widget pointers taken earlier
    // dangle after this.
    window_.reset();
    settle();
    (void)window();
  }
};

TEST_F(PrintChoiceTest, StartsAtNoneBelowEverythingElse) {
  const auto* combo = named<QComboBox>(window(), "combo_print");
  EXPECT_EQ(combo->currentText().toStdString(), "无");
  std::vector<std::string> items;
  for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
  EXPECT_EQ(items, (std::vector<std::string>{"无", "A4", "A3", "Letter", "卷纸"}));
  EXPECT_EQ(text_of(window(), "label_print"), "打印文件:");
  // isHidden() reads the widget's own state, whether or not its parents are shown.
  EXPECT_TRUE(named<QWidget>(window(), "entry_roll_width")->isHidden());
  EXPECT_TRUE(named<QWidget>(window(), "entry_roll_length")->isHidden());
  const QWidget* choice = named<QWidget>(window(), "print_choice");
  // The position is mapped to the window because geometry() is relative to a widget's parent.
  // QRect's bottom() is its last row: a button at y 300, 30 high, ends at 329, so the choice must
  // start at 330 or lower.
  const QRect on_window(choice->mapTo(window(), QPoint(0, 0)), choice->size());
  EXPECT_GT(on_window.y(), named<QWidget>(window(), "btn_sub")->geometry().bottom());
  EXPECT_LE(on_window.bottom(), window()->height());

  choose(window(), "卷纸");
  EXPECT_FALSE(named<QWidget>(window(), "entry_roll_width")->isHidden());
  EXPECT_FALSE(named<QWidget>(window(), "entry_roll_length")->isHidden());
}

TEST_F(PrintChoiceTest, IsRememberedBetweenRuns) {
  choose(window(), "Letter");
  reopen();
  EXPECT_EQ(named<QComboBox>(window(), "combo_print")->currentText().toStdString(), "Letter");
  choose(window(), "卷纸");
  // 62.5 and 1200 are exact in binary, so the reopened boxes can be compared with plain equality.
  set_roll(window(), 62.5, 1200);
  reopen();
  EXPECT_EQ(named<QComboBox>(window(), "combo_print")->currentText().toStdString(), "卷纸");
  EXPECT_EQ(named<QDoubleSpinBox>(window(), "entry_roll_width")->value(), 62.5);
  EXPECT_EQ(named<QDoubleSpinBox>(window(), "entry_roll_length")->value(), 1200);
  // Going back to none has to be stored too, or the roll saved before would return.
  choose(window(), "无");
  reopen();
  EXPECT_EQ(named<QComboBox>(window(), "combo_print")->currentText().toStdString(), "无");
}

TEST_F(PrintChoiceTest, WithAPaperEachDocumentGetsItsPrintFile) {
  choose(window(), "A4");
  click_generate("0", "2");
  EXPECT_EQ(take_box(), SUCCESS_BOX);
  EXPECT_TRUE(fs::exists(folders_.output_folder / "0.0_2.0.html"));
  // A PDF file begins with these five bytes, so an empty or foreign file fails here.
  EXPECT_EQ(read_text(folders_.output_folder / "0.0_2.0.pdf").substr(0, 5), "%PDF-");

  // None writes the document alone, as a window without the choice did.
  choose(window(), "无");
  // Another end gives other file names, so the PDF of the first generation cannot be mistaken for
  // one of this run.
  click_generate("0", "3");
  EXPECT_EQ(take_box(), SUCCESS_BOX);
  EXPECT_TRUE(fs::exists(folders_.output_folder / "0.0_3.0.html"));
  EXPECT_FALSE(fs::exists(folders_.output_folder / "0.0_3.0.pdf"));
}

TEST_F(PrintChoiceTest, ARollThatCannotHoldTheTapeIsRefusedBeforeAnythingStarts) {
  choose(window(), "卷纸");
  set_roll(window(), 40, 1000);
  click_generate("0", "2");
  EXPECT_TRUE(loading_windows().empty());
  const BoxSeen box = take_box();
  EXPECT_EQ(box.title, "错误");
  EXPECT_TRUE(box.text.starts_with("打印纸张无效: ")) << box.text;
  EXPECT_NE(box.text.find("40"), std::string::npos) << box.text;
  // The refusal comes before even the output folder is created.
  EXPECT_FALSE(fs::exists(folders_.output_folder));
}

TEST_F(PrintChoiceTest, APrintFileThatCannotBeWrittenReachesTheErrorBox) {
  // A folder at that path makes opening the file fail whatever the user's permissions. This also
  // creates the output folder.
  fs::create_directories(folders_.output_folder / "0.0_2.0.pdf");  // a folder where the print file goes
  choose(window(), "A3");
  click_generate("0", "2");
  const BoxSeen box = take_box();
  EXPECT_EQ(box.title, "错误");
  EXPECT_TRUE(box.text.starts_with("生成码带时发生错误: 无法写入文件 " +
                                   path_text(folders_.output_folder / "0.0_2.0.pdf")))
      << box.text;
  // A failed print file fails the whole generation: no output folder is recorded, though one
  // exists on disk.
  EXPECT_TRUE(window()->last_output_dir().empty());
}

TEST(NewTapePrintChoice, WritesAPrintFileForEverySegment) {
  testing_support::TempFolder app("new_tape_print");
  const AppFolders folders = folders_beside(app.path());
  write_code_pages(folders.code_folder, 1, 700);
  // This test does not use the fixture, so it clears the stored settings itself, before the window
  // is built.
  QSettings().clear();
  {
    new_tape::NewTapeWindow window(folders);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    choose(&window, "卷纸");
    set_roll(&window, 60, 1000);
    enter(&window, "0", "100.5");
    click(&window, "btn_generate");
    EXPECT_EQ(take_box(), SUCCESS_BOX);
  }
  settle();
  // The range 0 to 100.5 gives two segments here; the first has no suffix and the second ends in
  // _part2.
  for (const char* name : {"0.0_100.5.pdf", "0.0_100.5_part2.pdf"}) {
    EXPECT_EQ(read_text(folders.output_folder / name).substr(0, 5), "%PDF-") << name;
  }
}

}  // namespace
}  // namespace tape::gui_testing
