// Printing from the windows, headless: "打印..." prints the last generation's print files to the printing
// tests' CUPS-PDF queue, the print dialog's answer given by the test; a dialog's other paper is said with the
// file's, and its print files are made again for it when asked; what the printer cannot do is refused before
// anything prints; "打印机校准..." prints the calibration sheet, stores what was measured on it and removes
// it.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <optional>
#include <string>

#include "../support/code_folder.h"
#include "calibration.h"
#include "calibration_page.h"
#include "file_system.h"
#include "gui_support.h"
#include "new_tape_window.h"
#include "old_tape_window.h"
#include "pdf_tools.h"
#include "photo_repair_page.h"
#include "print_dialog.h"
#include "print_flow.h"
#include "print_queues.h"
#include "printing_text.h"
#include "tape_arithmetic.h"
#include "tape_photos.h"

namespace tape::gui_testing {
namespace {

namespace fs = std::filesystem;
using old_tape::OldTapeWindow;
using printing_testing::printed;
using testing_support::write_code_pages;

// A print dialog that answers as the test says, and remembers what it was proposed.
struct AnsweringDialog {
  std::optional<PrinterChoice> answer;  // none: cancelled
  std::vector<printing::PaperSize> proposed;

  PrintDialog dialog() {
    return [this](QWidget*, const printing::PaperSize& paper,
                  std::function<void(const PrinterChoice&)> on_chosen) {
      proposed.push_back(paper);
      if (answer) on_chosen(*answer);
    };
  }
};

class PrintingWindowTest : public WindowTest<OldTapeWindow> {
 protected:
  PrintingWindowTest() : WindowTest("printing_window") {
    write_code_pages(folders_.code_folder, 1, 46);
    // The corrections of the test's own, never the user's.
    setenv("XDG_CONFIG_HOME", (app_dir_.path() / "settings").c_str(), 1);
  }

  OldTapeWindow* window_with_dialog() {
    OldTapeWindow* shown = window();
    shown->set_print_dialog(dialog_.dialog());
    return shown;
  }

  // Generates 0-`end` m with print files on `paper` (as the list shows it) and closes the success box. (The
  // tests that print run at once: each prints a tape of its own, to know which file the queue wrote is its.)
  void generate_with_print_files(const char* paper, const std::string& end = "2") {
    OldTapeWindow* shown = window_with_dialog();
    auto* combo = named<QComboBox>(shown, "combo_print");
    combo->setCurrentIndex(combo->findText(QString::fromUtf8(paper)));
    click_generate("0", end);
    EXPECT_EQ(take_box().title, "成功");
  }

  AnsweringDialog dialog_;
};

TEST_F(PrintingWindowTest, PrintPrintsTheLastGenerationsPrintFilesOnTheDialogsPrinter) {
  REQUIRE_QUEUES(queues);
  // Nothing made yet: nothing to print, and no dialog.
  click(window_with_dialog(), "btn_print");
  EXPECT_EQ(take_box(), (BoxSeen{"错误", NOTHING_TO_PRINT_TEXT}));
  EXPECT_TRUE(dialog_.proposed.empty());

  generate_with_print_files("A4");
  dialog_.answer = PrinterChoice{queues->pdf, {210, 297}};
  const fs::path pdf = folders_.output_folder / "0.0_2.0.pdf";
  click(window(), "btn_print");
  ASSERT_EQ(dialog_.proposed.size(), 1u);
  EXPECT_EQ(dialog_.proposed[0].width_mm, 210);
  EXPECT_EQ(dialog_.proposed[0].length_mm, 297);
  EXPECT_EQ(take_box(), (BoxSeen{"打印", printing::sent_line(queues->pdf, path_text(pdf), 3)}));
  const fs::path out = printed(*queues, queues->pdf, "0.0_2.0");
  ASSERT_FALSE(out.empty());
  const std::vector<print_testing::PageSize> pages = print_testing::page_sizes(out);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_NEAR(pages[0].width_mm, 210, 0.5);
  EXPECT_NEAR(pages[0].height_mm, 297, 0.5);
}

TEST_F(PrintingWindowTest, ADialogsOtherPaperIsSaidAndThePrintFilesAreMadeAgainForIt) {
  REQUIRE_QUEUES(queues);
  generate_with_print_files("A4", "3");
  dialog_.answer = PrinterChoice{queues->pdf, {297, 420}};
  click(window(), "btn_print");
  ASSERT_TRUE(wait_for_boxes(1));
  QMessageBox* question = open_boxes().front();
  EXPECT_EQ(question->windowTitle().toStdString(), PAPER_MISMATCH_TITLE);
  EXPECT_EQ(question->text().toStdString(),
            "打印机 " + queues->pdf + " 选的纸是 297 × 420 mm，而打印文件的纸是A4（297 × 210 mm）。\n" +
                remake_question(print::parse_paper("a3")));
  question->button(QMessageBox::Yes)->click();
  const fs::path pdf = folders_.output_folder / "0.0_3.0.pdf";
  EXPECT_EQ(take_box(), (BoxSeen{"打印", printing::sent_line(queues->pdf, path_text(pdf), 2)}));
  // The print file is now A3's, and so is what printed.
  EXPECT_NEAR(print_testing::page_sizes(pdf).at(0).width_mm, 420, 0.01);
  const fs::path out = printed(*queues, queues->pdf, "0.0_3.0");
  ASSERT_FALSE(out.empty());
  EXPECT_NEAR(print_testing::page_sizes(out).at(0).height_mm, 420, 0.5);
  // And the next print proposes it.
  dialog_.answer.reset();
  click(window(), "btn_print");
  ASSERT_EQ(dialog_.proposed.size(), 2u);
  EXPECT_EQ(dialog_.proposed[1].length_mm, 420);
}

TEST_F(PrintingWindowTest, WhatThePrinterCannotDoIsRefusedAndNothingPrints) {
  REQUIRE_QUEUES(queues);
  generate_with_print_files("A4");
  dialog_.answer = PrinterChoice{queues->narrow, {210, 297}};
  click(window(), "btn_print");
  EXPECT_EQ(take_box(),
            (BoxSeen{"错误", "无法打印: 打印机 " + queues->narrow +
                                 " 在纸的下边 12.0 mm 以内不能打印，而打印文件 0.0_2.0.pdf 第 1 页的裁切标记"
                                 "离这条纸边只有 10.4 mm：请换一台能打印到纸边的打印机，或在打印机的设置中"
                                 "选用无边距打印"}));
  EXPECT_EQ(printing_testing::jobs(queues->narrow, CUPS_WHICHJOBS_ALL), 0);
}

TEST_F(PrintingWindowTest, TheCalibrationPagePrintsTheSheetAndStoresWhatWasMeasured) {
  REQUIRE_QUEUES(queues);
  click(window_with_dialog(), "btn_calibrate");
  CalibrationPage* page = window()->calibration_page();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->windowTitle().toStdString(), CALIBRATION_TITLE);
  EXPECT_FALSE(named<QPushButton>(page, "btn_print_sheet")->isEnabled());
  EXPECT_EQ(text_of(page, "stored_calibrations"), printing::NO_CALIBRATION_TEXT);

  dialog_.answer = PrinterChoice{queues->pdf, {210, 297}};
  click(page, "btn_choose_printer");
  EXPECT_EQ(text_of(page, "chosen_info"), "打印机 " + queues->pdf + "，A4（297 × 210 mm）");
  click(page, "btn_print_sheet");
  const BoxSeen sheet = take_box();
  EXPECT_EQ(sheet.title, "打印");
  EXPECT_NE(sheet.text.find(printing::MEASURE_TEXT), std::string::npos) << sheet.text;

  // Too far from its bar: refused, nothing stored.
  named<QLineEdit>(page, "entry_along")->setText(QStringLiteral("260"));
  named<QLineEdit>(page, "entry_across")->setText(QStringLiteral("180"));
  click(page, "btn_save_calibration");
  const BoxSeen far = take_box();
  EXPECT_EQ(far.text.rfind("打印机校准无效: 沿码带的线段应为 250 mm，量得 260 mm", 0), 0u) << far.text;
  EXPECT_EQ(text_of(page, "stored_calibrations"), printing::NO_CALIBRATION_TEXT);

  named<QLineEdit>(page, "entry_along")->setText(QStringLiteral("251"));
  named<QLineEdit>(page, "entry_across")->setText(QStringLiteral("179.1"));
  click(page, "btn_save_calibration");
  const std::string line = "打印机 " + queues->pdf + "  纸张 a4  沿码带 ×0.9960  横向 ×1.0050";
  EXPECT_EQ(text_of(page, "stored_calibrations"), line);
  EXPECT_EQ(printing::Calibrations::load(printing::calibration_file()).find(queues->pdf, "a4"),
            (printing::Correction{250.0 / 251, 180 / 179.1}));

  // A print on that printer and paper is scaled by it, and says so.
  generate_with_print_files("A4");
  click(window(), "btn_print");
  EXPECT_EQ(take_box(),
            (BoxSeen{"打印",
                     printing::sent_line(queues->pdf, path_text(folders_.output_folder / "0.0_2.0.pdf"), 3) +
                         "，" + printing::correction_line(250.0 / 251, 180 / 179.1)}));

  click(page, "btn_reset_calibration");
  EXPECT_EQ(text_of(page, "stored_calibrations"), printing::NO_CALIBRATION_TEXT);
  EXPECT_FALSE(printing::Calibrations::load(printing::calibration_file()).find(queues->pdf, "a4"));
}

class RepairPrintingTest : public WindowTest<new_tape::NewTapeWindow> {
 protected:
  // The build's code pages, whose markers the repair's read-back reads.
  RepairPrintingTest() : WindowTest("printing_repair") {
    folders_.code_folder = fs::path(TAPE_BIN_DIR) / "code_ims";
    setenv("XDG_CONFIG_HOME", (app_dir_.path() / "settings").c_str(), 1);
  }
};

// The repair's result box prints the piece: "打印修复片" asks the print dialog, proposing the piece's paper,
// and prints its print file.
TEST_F(RepairPrintingTest, TheResultBoxPrintsThePieceThroughThePrintDialog) {
  REQUIRE_QUEUES(queues);
  AnsweringDialog dialog;
  dialog.answer = PrinterChoice{queues->pdf, {60, 1000}};
  window()->set_print_dialog(dialog.dialog());
  // Columns 100004-100017 of the new tapes' book, two of them smudged, at a slant.
  test_photos::DrawnTape tape = test_photos::draw_tape(code_rows_slice(700, 100004, 14), 7);
  for (const int column : {5, 6}) test_photos::tear(tape, column, test_photos::Tear::smudge, 5);
  test_photos::Camera camera;
  camera.degrees = -9;
  camera.keystone = 0.15;
  const fs::path photo = app_dir_.path() / "damage.jpg";
  cv::imwrite(photo.string(), test_photos::photograph(tape, camera).image);

  click(window(), "btn_repair");
  PhotoRepairPage* page = window()->repair_page();
  ASSERT_NE(page, nullptr);
  page->load_photos({photo});
  ASSERT_TRUE(QTest::qWaitFor([page] { return page->outcome().has_value(); }, WAIT_MS));
  auto* combo = named<QComboBox>(page, "combo_print");
  combo->setCurrentIndex(combo->findText(QStringLiteral("卷纸")));
  click(page, "btn_make_piece");
  ASSERT_TRUE(wait_for_boxes(1));
  QMessageBox* box = open_boxes().front();
  EXPECT_EQ(box->windowTitle().toStdString(), "成功");
  auto* print_piece = box->findChild<QPushButton*>(QStringLiteral("btn_print_piece"));
  ASSERT_NE(print_piece, nullptr);
  EXPECT_EQ(print_piece->text().toStdString(), PRINT_PIECE_TEXT);
  print_piece->click();
  ASSERT_EQ(dialog.proposed.size(), 1u);
  EXPECT_EQ(dialog.proposed[0].width_mm, 60);
  EXPECT_EQ(dialog.proposed[0].length_mm, 1000);
  const fs::path pdf = folders_.output_folder / "2000.1_2000.3.pdf";
  EXPECT_EQ(take_box(), (BoxSeen{"打印", printing::sent_line(queues->pdf, path_text(pdf), 1)}));
  const fs::path out = printed(*queues, queues->pdf, "2000.1_2000.3");
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(print_testing::page_sizes(out).size(), 1u);
}

}  // namespace
}  // namespace tape::gui_testing
