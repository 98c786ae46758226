// Printing without a printing system: print files recognised (and what is not one refused), the calibration's
// arithmetic and store, the checks that refuse what a printer cannot do, and what a printer is sent, read
// from a printing system of the test's own.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <stop_token>

#include "calibration.h"
#include "code_folder.h"
#include "failures.h"
#include "file_system.h"
#include "new_tape_entry.h"
#include "old_tape_entry.h"
#include "print_file_pdf.h"
#include "print_files.h"
#include "print_geometry.h"
#include "print_job.h"
#include "printing_text.h"

namespace tape::printing {
namespace {

namespace fs = std::filesystem;
using printing_testing::FakePrinters;
using printing_testing::make_print_files;
using printing_testing::office_printer;
using testing_support::shared_code_pages;
using testing_support::TempFolder;

// One tape range on one paper. The name is also used as a folder name below, so it must be unique
// and hold no path separator. length_known tells whether the page length can be read back from the
// finished PDF.
struct KindCase {
  std::string name;
  std::shared_ptr<const TapeKind> kind;
  std::string start;
  std::string end;
  std::string paper;
  bool length_known;
};

const std::vector<KindCase> KIND_CASES = {
    {"old tape 0-3 m on A4", std::make_shared<old_tape::ParentTape>(), "0", "3", "a4", true},
    {"sub-tape 5-7 m of 0-20 m on a roll", old_tape::sub_tape_of("0", "20"), "5", "7", "roll:60x1000", true},
    {"new tape 4700-4702 m on A3", std::make_shared<new_tape::NewTape>(), "4700", "4702", "a3", true},
    {"new tape 0-100.4 m on Letter, two files", std::make_shared<new_tape::NewTape>(), "0", "100.4", "letter",
     true},
    {"old tape 0-0.5 m, one roll page", std::make_shared<old_tape::ParentTape>(), "0", "0.5",
     "roll:62.5x1000", false},
    {"old tape 9000-9000.5 m on the shortest roll", std::make_shared<old_tape::ParentTape>(), "9000",
     "9000.5", "roll:55x166", true},
};

// Makes print files for each case and opens them again: paper and layout read from the PDF must
// equal those the plan was made with, so nothing may be lost between writing and reading.
TEST(PrintFileReading, ItsOwnPrintFilesAreKnownWithTheirPaperAndColumns) {
  const TempFolder folder("printing_own_files");
  for (const KindCase& c : KIND_CASES) {
    SCOPED_TRACE(c.name);
    const auto made =
        make_print_files(*c.kind, c.start, c.end, c.paper, folder.path() / c.name, shared_code_pages());
    // Print files and planned documents are matched by index, so both lists must be in the same
    // order; the case with two files depends on it.
    for (std::size_t i = 0; i < made.print_files.size(); ++i) {
      const auto file = PrintFilePdf::open(made.print_files[i]);
      const print::Paper paper = print::parse_paper(c.paper);
      EXPECT_EQ(file->paper().kind, paper.kind);
      EXPECT_EQ(file->paper().width_mm, paper.width_mm);
      // For the single roll page the file does not tell how long the chosen page was, so its
      // height is not compared.
      if (c.length_known) {
        EXPECT_EQ(file->paper().height_mm, paper.height_mm);
      }
      EXPECT_EQ(file->length_known(), c.length_known);
      const DocumentLayout& expected = made.plan.documents[i].layout;
      EXPECT_EQ(file->layout().length, expected.length);
      EXPECT_EQ(file->layout().first_label_cm, expected.first_label_cm);
      EXPECT_EQ(file->page_count(), print::PrintPlan(expected, paper).page_count());
      // Renamed, it is still the same print file.
      const fs::path renamed = folder.path() / "renamed.pdf";
      // copy_file fails when the target exists, and the same name is used again for the next file
      // and case. Removing a file that is not there yet is no error.
      fs::remove(renamed);
      fs::copy_file(made.print_files[i], renamed);
      EXPECT_EQ(PrintFilePdf::open(renamed)->layout().length, expected.length);
    }
  }
}

TEST(PrintFileReading, WhatIsNotItsPrintFileIsRefusedWithTheReason) {
  const TempFolder folder("printing_refused_files");
  const auto made =
      make_print_files(old_tape::ParentTape(), "0", "2", "a4", folder.path(), shared_code_pages());
  const fs::path pdf = made.print_files.front();
  const std::string bytes = testing_support::read_text(pdf);
  const auto write = [&](const std::string& name, const std::string& content) {
    const fs::path path = folder.path() / name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  };
  // The mark is overwritten with as many spaces, so the other bytes of the PDF keep their offsets
  // and only the request for actual size is gone. Should the writer ever spell the mark
  // differently, find gives npos and replace throws, so the case cannot pass unnoticed.
  std::string unmarked = bytes;
  const std::string mark = "/ViewerPreferences << /PrintScaling /None >>";
  unmarked.replace(unmarked.find(mark), mark.size(), std::string(mark.size(), ' '));
  const struct {
    std::string name;
    fs::path path;
    std::string why;
  } cases[] = {
      {"its tape document", made.plan.documents.front().path, HTML_NOT_PRINT_FILE_TEXT},
      {"a text", write("notes.pdf", "not a pdf\n"), NOT_PDF_TEXT},
      {"an empty file", write("empty.pdf", ""), NOT_PDF_TEXT},
      {"a PDF that does not ask for actual size", write("unmarked.pdf", unmarked), OTHER_PDF_TEXT},
      {"a PDF of another origin",
       write("other.pdf",
             "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
             "2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\n"
             "trailer << /Root 1 0 R >>\n%%EOF\n"),
       OTHER_PDF_TEXT},
  };
  // A refusal may come in two forms for every row: the reason after the path, or the general
  // message that the file cannot be read. Returning a file at all is the failure.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      (void)PrintFilePdf::open(c.path);
      ADD_FAILURE() << "taken";
    } catch (const InvalidInput& e) {
      EXPECT_EQ(e.what(), path_text(c.path) + " " + c.why);
    } catch (const GeneralFailure& e) {
      // poppler may find nothing it can read in the file at all.
      EXPECT_EQ(std::string(e.what()), "无法读取打印文件 " + path_text(c.path));
    }
  }
  // Cut short, it is never taken.
  const fs::path cut = write("cut.pdf", bytes.substr(0, bytes.size() / 2));
  // EXPECT_THROW accepts a single exception type, so the general failure is turned into
  // InvalidInput: either refusal passes, while a normal return fails the test.
  EXPECT_THROW(
      {
        try {
          (void)PrintFilePdf::open(cut);
        } catch (const GeneralFailure&) {
          throw InvalidInput("unreadable");
        }
      },
      InvalidInput);
}

// Covers both halves of the calibration: the bar lengths drawn for a paper, and the factors worked
// out from what the user measured. In the roll rows a bar is 46 mm shorter than the page along the
// tape, up to 250, and 12 mm less than the width across it, up to 180: 55 x 166 gives 120 and 43,
// 300 x 250 gives 204 and 180.
TEST(Calibration, BarsOfEachPaperAndTheCorrectionOfWhatWasMeasured) {
  const struct {
    std::string paper;
    double along;
    double across;
  } bars[] = {{"a4", 250, 180},          {"a3", 250, 180},         {"letter", 250, 180},
              {"roll:60x1000", 250, 48}, {"roll:55x166", 120, 43}, {"roll:300x250", 204, 180}};
  for (const auto& c : bars) {
    SCOPED_TRACE(c.paper);
    const CalibrationBars got = calibration_bars(print::parse_paper(c.paper));
    EXPECT_EQ(got.along_mm, c.along);
    EXPECT_EQ(got.across_mm, c.across);
  }
  const CalibrationBars sheet{250, 180};
  // The factor is the nominal length divided by the measured one, so a bar that came out too long
  // shrinks the page: 250 / 251 is about 0.996. Spaces around a number are accepted. The last row
  // sits on the limit in both directions, 7.5 of 250 and 5.4 of 180, and must still be taken.
  const struct {
    std::string along;
    std::string across;
    Correction correction;
  } taken[] = {{"250", "180", {1, 1}},
               {"251", "179.1", {250.0 / 251, 180 / 179.1}},
               {" 249.5 ", "180.5", {250 / 249.5, 180 / 180.5}},
               {"257.5", "174.6", {250 / 257.5, 180 / 174.6}}};  // 3 % exactly
  for (const auto& c : taken) {
    SCOPED_TRACE(c.along + " " + c.across);
    const Correction got = measured_correction(sheet, c.along, c.across);
    EXPECT_DOUBLE_EQ(got.along, c.correction.along);
    EXPECT_DOUBLE_EQ(got.across, c.correction.across);
  }
  // The first row is just past the limit: 7.6 of 250 is 3.04 %, which the message rounds to 3.0
  // although it is refused. The later rows are input that is not a plain positive decimal: a sign,
  // zero, an exponent, nothing, and a letter O in place of a zero.
  const struct {
    std::string along;
    std::string across;
    std::string why;
  } refused[] = {
      {"257.6", "180",
       "沿码带的线段应为 250 mm，量得 257.6 mm，相差 3.0 %，超过 3 "
       "%：校准页可能在打印时被缩放了（打印对话框的"
       "“适合页面”或“缩小”），或量的不是这条线段；请按实际大小（100%）重新打印校准页再量"},
      {"250", "100",
       "横向的线段应为 180 mm，量得 100 mm，相差 44.4 %，超过 3 %：校准页可能在打印时被缩放了（打印对话框的"
       "“适合页面”或“缩小”），或量的不是这条线段；请按实际大小（100%）重新打印校准页再量"},
      {"-250", "180", "沿码带的长度应为正的毫米数（如 250.5），而不是 '-250'"},
      {"0", "180", "沿码带的长度应为正的毫米数（如 250.5），而不是 '0'"},
      {"250", "1e2", "横向的长度应为正的毫米数（如 250.5），而不是 '1e2'"},
      {"250", "", "横向的长度应为正的毫米数（如 250.5），而不是 ''"},
      {"25O", "180", "沿码带的长度应为正的毫米数（如 250.5），而不是 '25O'"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.along + " " + c.across);
    try {
      (void)measured_correction(sheet, c.along, c.across);
      ADD_FAILURE() << "taken";
    } catch (const InvalidInput& e) {
      EXPECT_EQ(e.what(), c.why);
    }
  }
}

TEST(Calibration, TheStoreKeepsEachPrinterAndPaperApart) {
  const TempFolder folder("printing_calibrations");
  const fs::path file = folder.path() / "settings" / "printer_calibration.txt";
  // Neither the file nor its folder exists yet; loading then gives an empty store instead of
  // failing.
  EXPECT_TRUE(Calibrations::load(file).entries().empty());
  // A roll is keyed by its width alone, so one calibration serves every page length cut from it.
  EXPECT_EQ(calibration_paper(print::parse_paper("roll:60x1000")), "roll:60");
  EXPECT_EQ(calibration_paper(print::parse_paper("roll:60x500")), "roll:60");
  EXPECT_EQ(calibration_paper(print::parse_paper("A4")), "a4");
  Calibrations calibrations;
  // The tab, backslash and line break would upset a plain text file of lines; the name has to come
  // back from it unchanged.
  const std::string odd = "办公室 HP\t2\\楼\n";
  calibrations.set(odd, "a4", {0.996, 1.005});
  calibrations.set("label", "roll:60", {1.003, 0.999});
  calibrations.set(odd, "a3", {0.99, 1.01});
  calibrations.set(odd, "a4", {0.997, 1.004});  // replaces
  // The result tells whether there was an entry to remove, hence false the second time.
  EXPECT_TRUE(calibrations.remove("label", "roll:60"));
  EXPECT_FALSE(calibrations.remove("label", "roll:60"));
  // The test never creates the settings folder, so save has to.
  calibrations.save(file);
  const Calibrations loaded = Calibrations::load(file);
  ASSERT_EQ(loaded.entries().size(), 2u);
  EXPECT_EQ(loaded.find(odd, "a4"), (Correction{0.997, 1.004}));
  EXPECT_EQ(loaded.find(odd, "a3"), (Correction{0.99, 1.01}));
  EXPECT_FALSE(loaded.find(odd, "letter"));
  // Replacing the a4 entry left it in its first place, so a3 is still second after the round trip.
  // The printer name is shown raw, with its line break, and the factors with four decimals.
  EXPECT_EQ(stored_line(loaded.entries()[1]), "打印机 " + odd + "  纸张 a3  沿码带 ×0.9900  横向 ×1.0100");
  std::ofstream(file, std::ios::app) << "broken line\n";
  try {
    (void)Calibrations::load(file);
    ADD_FAILURE() << "taken";
  } catch (const GeneralFailure& e) {
    EXPECT_EQ(e.what(), "打印机校准文件 " + path_text(file) + " 的第 3 行无法识别");
  }
}

// An empty result means the paper fits; otherwise the text names both papers. With a known page
// length the chosen roll page must match it, so 500 mm is refused for a file of 1000 mm. With an
// unknown one the page need only be long enough for the content: 500 holds 140, but 100 does not.
TEST(PrintChecks, ThePaperADialogGaveMustBeTheFilesOwn) {
  const print::Paper a4 = print::parse_paper("a4");
  const print::Paper roll = print::parse_paper("roll:60x1000");
  EXPECT_FALSE(paper_refusal(a4, true, 210, {210, 297}, "p"));
  EXPECT_FALSE(paper_refusal(a4, true, 210, {297.4, 209.6}, "p"));  // either way round, within a millimetre
  EXPECT_EQ(paper_refusal(a4, true, 210, {297, 420}, "p"),
            "打印机 p 选的纸是 297 × 420 mm，而打印文件的纸是A4（297 × 210 mm）");
  EXPECT_FALSE(paper_refusal(roll, true, 1000, {60, 1000}, "p"));
  EXPECT_EQ(paper_refusal(roll, true, 1000, {60, 500}, "p"),
            "打印机 p 选的纸是 60 × 500 mm，而打印文件的纸是卷纸 60 × 1000 mm");
  EXPECT_EQ(paper_refusal(roll, true, 1000, {62, 1000}, "p"),
            "打印机 p 选的纸是 62 × 1000 mm，而打印文件的纸是卷纸 60 × 1000 mm");
  // One roll page: any page length that holds it.
  EXPECT_FALSE(paper_refusal(roll, false, 140, {60, 500}, "p"));
  // The page length of the file is not known here, so the message gives only the width of the
  // roll.
  EXPECT_EQ(paper_refusal(roll, false, 140, {60, 100}, "p"),
            "打印机 p 选的纸是 60 × 100 mm，而打印文件的纸是卷纸宽 60 mm");

  // The reverse lookup tries the named sheets before rolls, in either orientation: a 210 x 297
  // page is A4, not a roll 210 mm wide. Other sizes become a roll if the tape fits, else nothing.
  EXPECT_EQ(paper_of_size({210, 297}), a4);
  EXPECT_EQ(paper_of_size({420, 297}), print::parse_paper("a3"));
  EXPECT_EQ(paper_of_size({215.9, 279.4}), print::parse_paper("letter"));
  EXPECT_EQ(paper_of_size({60, 1000}), roll);
  EXPECT_EQ(paper_of_size({148, 210}), print::roll_paper(148, 210));  // A5: a page of a roll as wide
  EXPECT_FALSE(paper_of_size({50, 1000}));                            // too narrow for the tape
  EXPECT_FALSE(paper_of_size({105, 148}));                            // too short for a column and the check
}

// Gives each test its own freshly made A4 file and roll file. GoogleTest builds a new fixture
// object per test, so no test sees what another left.
class PrintJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    a4_ =
        make_print_files(old_tape::ParentTape(), "0", "3", "a4", folder_.path() / "a4", shared_code_pages());
    roll_ = make_print_files(*old_tape::sub_tape_of("0", "20"), "5", "7", "roll:60x1000",
                             folder_.path() / "roll", shared_code_pages());
  }

  // Returns the message of the refusal, or "printed" when the order went through, so one
  // comparison covers both. It also checks that no job had been started by the time of the
  // refusal. Other exceptions pass through and fail the test.
  static std::string refusal(const FakePrinters& printers, const std::vector<fs::path>& files,
                             PrintOrder order, const Calibrations& calibrations = {}) {
    try {
      (void)print_files(printers, files, order, calibrations);
    } catch (const InvalidInput& e) {
      EXPECT_TRUE(printers.jobs().empty()) << "a job was started";
      return e.what();
    }
    return "printed";
  }

  const TempFolder folder_{"printing_jobs"};
  printing_testing::MadePrintFiles a4_;
  printing_testing::MadePrintFiles roll_;
};

TEST_F(PrintJobs, EachFileIsOneJobOfItsPagesUprightOnItsPaper) {
  // A roll printer prints almost to the edges: the roll's marks stand 3 mm from them.
  const FakePrinters printers({{"office", office_printer(1)}}, "office", 300);
  // The order is empty, so the job goes to the default printer, and the empty store means no
  // correction.
  const PrintOutcome outcome = print_files(printers, {a4_.print_files[0], roll_.print_files[0]}, {}, {});
  EXPECT_EQ(outcome.printer, "office");
  ASSERT_EQ(printers.jobs().size(), 2u);
  const printing_testing::FakeJob& sheet = *printers.jobs()[0];
  EXPECT_EQ(sheet.title, "0.0_3.0");
  EXPECT_EQ(sheet.paper.name, "iso_a4_210x297mm");
  EXPECT_TRUE(sheet.finished);
  ASSERT_EQ(sheet.pages.size(), 4u);
  // A landscape sheet a quarter turn counterclockwise: the 100 mm bar of its head, from 10 mm to 110 mm along
  // its top, runs up the paper's left side 21.5 mm from the edge, from 287 mm down to 187 mm.
  const auto dark = [](const GreyImage& page, double x_mm, double y_mm) {
    // Turns millimetres into a pixel at 300 dpi, so it holds only for printers made with that
    // resolution: 21.5 mm is column 254. Rows lie one after another, and a value below 128 counts
    // as ink.
    const auto x = static_cast<int>(std::lround(x_mm / 25.4 * 300));
    const auto y = static_cast<int>(std::lround(y_mm / 25.4 * 300));
    return page.pixels[static_cast<std::size_t>(y * page.width + x)] < 128;
  };
  const GreyImage& first = sheet.pages.front();
  // A4 upright at 300 dpi: 210 / 25.4 x 300 is 2480 and 297 / 25.4 x 300 is 3508, rounded. A page
  // left in landscape would have them swapped.
  EXPECT_EQ(first.width, 2480);
  EXPECT_EQ(first.height, 3508);
  // Three probes along the bar: its middle at 237 mm, 1 mm inside its upper end at 188 mm, and 2
  // mm beyond that end at 185 mm, which must be blank. A wrong turn, shift or scale would miss at
  // least one of them.
  EXPECT_TRUE(dark(first, 21.5, 287 - 50));
  EXPECT_TRUE(dark(first, 21.5, 187 + 1));
  EXPECT_FALSE(dark(first, 21.5, 187 - 2));
  const printing_testing::FakeJob& roll = *printers.jobs()[1];
  EXPECT_EQ(roll.paper.size.width_mm, 60);
  EXPECT_EQ(roll.paper.size.length_mm, 1000);
  EXPECT_EQ(roll.pages.size(), 3u);
}

// Each order here differs in one respect from one that would print: margin, longest page, custom
// sizes, chosen paper, printer name or file. The messages are compared whole, because they tell
// the user what to change.
TEST_F(PrintJobs, WhatThePrinterCannotDoIsRefusedBeforeAnythingPrints) {
  const fs::path a4 = a4_.print_files[0];
  const fs::path roll = roll_.print_files[0];
  EXPECT_EQ(refusal(FakePrinters({{"office", office_printer(12)}}), {a4}, {"office", {}}),
            "打印机 office 在纸的下边 12.0 mm 以内不能打印，而打印文件 0.0_3.0.pdf 第 1 "
            "页的裁切标记离这条纸边只有 10.4 "
            "mm：请换一台能打印到纸边的打印机，或在打印机的设置中选用无边距打印");
  EXPECT_EQ(refusal(FakePrinters({{"label", office_printer(1, 500)}}), {roll}, {"label", {}}),
            "打印文件 0.0_20.0_sub_5.0_7.0.pdf 的页长 1000.0 mm，打印机 label 最长只能进纸 500.0 "
            "mm：请用不长于它的页长"
            "重新生成打印文件（如 roll:60x500）");
  printing_testing::FakePrinter sheets_only = office_printer();
  sheets_only.custom_sizes = false;
  EXPECT_EQ(refusal(FakePrinters({{"office", sheets_only}}), {roll}, {"office", {}}),
            "打印机 office 不能用卷纸 60 × 1000 mm的纸");
  EXPECT_EQ(refusal(FakePrinters({{"office", office_printer()}}), {a4}, {"office", PaperSize{297, 420}}),
            "打印机 office 选的纸是 297 × 420 mm，而打印文件的纸是A4（297 × 210 mm）");
  // This set of printers is made without a default, and the order names none.
  EXPECT_EQ(refusal(FakePrinters({{"office", office_printer()}}), {a4}, {}), NO_DEFAULT_PRINTER_TEXT);
  EXPECT_EQ(refusal(FakePrinters({{"office", office_printer()}}), {a4}, {"nobody", {}}),
            "没有名为 nobody 的打印机（tapegen printers 列出打印机）");
  // One file that cannot be printed: none is.
  EXPECT_EQ(
      refusal(FakePrinters({{"office", office_printer()}}), {a4, a4_.plan.documents[0].path}, {"office", {}}),
      path_text(a4_.plan.documents[0].path) + " " + HTML_NOT_PRINT_FILE_TEXT);
  // A correction that pushes the marks into the margin is refused as well.
  Calibrations grown;
  // Uncorrected, the mark 10.4 mm from the lower edge clears the 9.9 mm margin. Scaled by 1.03
  // about the middle of the 297 mm page, its distance from there grows from 138.1 to about 142.2
  // mm, leaving some 6.3 mm. The check must therefore use the corrected positions.
  grown.set("office", "a4", {1.03, 1.03});
  EXPECT_NE(refusal(FakePrinters({{"office", office_printer(9.9)}}), {a4}, {"office", {}}, grown)
                .find("以内不能打印"),
            std::string::npos);
}

TEST_F(PrintJobs, AStopEndsWithinAPageAndNothingIsHandedOver) {
  // At 300 dpi an A4 page goes in two bands: the stop asked while the first is taken ends the page there.
  FakePrinters printers({{"office", office_printer()}}, "office", 300);
  std::stop_source stop;
  // Called as the printer takes rows, so the stop is requested in the middle of a page and not
  // between pages.
  printers.on_rows = [&](int) { stop.request_stop(); };
  EXPECT_THROW((void)print_files(printers, {a4_.print_files[0]}, {}, {}, {}, stop.get_token()),
               GenerationStopped);
  ASSERT_EQ(printers.jobs().size(), 1u);
  EXPECT_FALSE(printers.jobs()[0]->finished);
  // The page that was begun is still recorded, but with fewer rows than a full one, and the job is
  // never finished.
  ASSERT_EQ(printers.jobs()[0]->pages.size(), 1u);
  EXPECT_LT(printers.jobs()[0]->pages[0].height, 3508);
}

// Prints the same file twice, on like printers, with and without a correction, and compares the
// two first pages pixel by pixel where the correction must show.
TEST_F(PrintJobs, ACorrectionScalesThePageAndItsHeadSaysSo) {
  Calibrations calibrations;
  calibrations.set("office", "a4", {0.99, 1.02});
  const FakePrinters plain({{"office", office_printer()}}, "office", 300);
  const FakePrinters corrected({{"office", office_printer()}}, "office", 300);
  (void)print_files(plain, {a4_.print_files[0]}, {}, {});
  const PrintOutcome outcome = print_files(corrected, {a4_.print_files[0]}, {}, calibrations);
  // The outcome reports the factors used for each file; they are found by the printer's name and
  // the file's paper.
  EXPECT_EQ(outcome.files.at(0).correction, (Correction{0.99, 1.02}));
  const GreyImage& before = plain.jobs()[0]->pages[0];
  const GreyImage& after = corrected.jobs()[0]->pages[0];
  // The 100 mm bar along the tape runs down the paper: its length there is 100 mm scaled along the tape.
  // (The head's bar, between 185 and 292 mm down the paper, where nothing else crosses its line.)
  const auto bar_length = [](const GreyImage& page, double across_mm) {
    // Looks at a single column of pixels, so the position across must hit the bar itself.
    const auto x = static_cast<int>(std::lround(across_mm / 25.4 * 300));
    int first = -1, last = -1;
    for (int y = static_cast<int>(185 / 25.4 * 300); y < static_cast<int>(292 / 25.4 * 300); ++y) {
      if (page.pixels[static_cast<std::size_t>(y * page.width + x)] < 128) {
        if (first < 0) first = y;
        last = y;
      }
    }
    // Counts from the first dark row to the last, both included, and ignores gaps between them.
    // With no ink at all both stay -1 and the result is one pixel, about 0.08 mm, which fails the
    // comparisons below.
    return (last - first + 1) * 25.4 / 300;
  };
  // The tolerance of 0.2 mm is a little over two pixels, well below the 1 mm by which the factor
  // 0.99 shortens the bar. The corrected bar is looked for at 105 - 83.5 x 1.02, about 19.8 mm, so
  // a page scaled along the tape only would not be found there.
  EXPECT_NEAR(bar_length(before, 21.5), 100 + print::LINE_WIDTH_MM, 0.2);
  // Across the tape the bar stands 1.02 as far from the page's middle (105 mm across it).
  EXPECT_NEAR(bar_length(after, 105 - (105 - 21.5) * 1.02), 99 + print::LINE_WIDTH_MM, 0.2);
  // The line in the head, right of the page's line, at the paper's left bottom: ink only with a correction.
  const auto ink = [](const GreyImage& page) {
    // Counts the dark pixels in a box from 9 to 13.5 mm across and 12 to 60 mm down the paper.
    int dark = 0;
    for (int y = static_cast<int>(12 / 25.4 * 300); y < static_cast<int>(60 / 25.4 * 300); ++y) {
      for (int x = static_cast<int>(9 / 25.4 * 300); x < static_cast<int>(13.5 / 25.4 * 300); ++x)
        dark += page.pixels[static_cast<std::size_t>(y * page.width + x)] < 128;
    }
    return dark;
  };
  // Zero shows that the box is blank on an ordinary page, so ink found in the other print comes
  // from the correction. Only a lower bound is set there, so the wording of the line may change.
  EXPECT_EQ(ink(before), 0);
  EXPECT_GT(ink(after), 100);
}

}  // namespace
}  // namespace tape::printing
