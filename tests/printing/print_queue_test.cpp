// Printing for real: print files printed through CUPS to the CUPS-PDF queues of the tests' own CUPS server
// (cups_pdf_queue, started by CTest before these tests), and what the queue wrote read back as the print
// files' read-back reads them: every column once in order, 20.00 mm from the next along the tape and between
// its rows across it, the markers 15 mm; a calibrated print scaled by its correction; a refused print
// printing nothing; and tapegen's print commands as a user runs them. Skipped, saying why, where the queues
// cannot be had (a user without root).
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <set>
#include <thread>

#include "app_folders.h"
#include "calibration.h"
#include "calibration_sheet.h"
#include "code_folder.h"
#include "failures.h"
#include "new_tape_entry.h"
#include "old_tape_entry.h"
#include "page_reading.h"
#include "pdf_tools.h"
#include "print_files.h"
#include "print_geometry.h"
#include "print_job.h"
#include "print_queues.h"
#include "printer_system.h"
#include "printing_text.h"
#include "tape_arithmetic.h"

namespace tape::printing {
namespace {

namespace fs = std::filesystem;
using print_testing::mm;
using printing_testing::jobs;
using printing_testing::make_print_files;
using printing_testing::printed;
using printing_testing::Queues;
using testing_support::TempFolder;

// The resolution the pages were sent at, which the queue keeps: every pixel is read as it was written.
constexpr int DPI = 600;
// Along the tape from one column to the next, and across it between a column's two rows, as printed.
constexpr double PITCH_TOLERANCE_MM = 0.04;

// What a printed print file shows, read page by page; faults go to `faults`.
struct Printed {
  std::vector<std::pair<int, int>> codes;
  double worst_step = 0;
  double worst_rows = 0;
  std::size_t pages = 0;
};

Printed read_printed(const fs::path& pdf, bool roll, double along, double across, const fs::path& folder,
                     std::vector<std::string>& faults) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  Printed seen;
  const std::vector<fs::path> pages = print_testing::rasterise(pdf, DPI, folder);
  seen.pages = pages.size();
  for (std::size_t p = 0; p < pages.size(); ++p) {
    cv::Mat image = cv::imread(pages[p].string(), cv::IMREAD_GRAYSCALE);
    // A sheet went to the printer upright, its top to the paper's left: turned back to read.
    if (!roll) cv::rotate(image, image, cv::ROTATE_90_CLOCKWISE);
    const print_testing::PageReader reader(image, roll, DPI, along, across);
    for (const print_testing::StripSeen& strip : reader.read(faults)) {
      for (std::size_t i = 0; i < strip.columns.size(); ++i) {
        const print_testing::ColumnSeen& column = strip.columns[i];
        seen.codes.emplace_back(column.top, column.bottom);
        const double rows = column.v_bottom - column.v_top - (CELL_MM + GAP_MM) * across;
        seen.worst_rows = std::max(seen.worst_rows, std::abs(rows));
        if (std::abs(rows) > PITCH_TOLERANCE_MM)
          faults.push_back("page " + std::to_string(p + 1) + ": rows " + mm(rows) + " mm off");
        if (i == 0) continue;
        for (const double step :
             {column.u_top - strip.columns[i - 1].u_top, column.u_bottom - strip.columns[i - 1].u_bottom}) {
          const double off = step - COLUMN_PITCH_MM * along;
          seen.worst_step = std::max(seen.worst_step, std::abs(off));
          if (std::abs(off) > PITCH_TOLERANCE_MM)
            faults.push_back("page " + std::to_string(p + 1) + ": a step of " + mm(step) + " mm");
        }
      }
    }
  }
  return seen;
}

std::string all(const std::vector<std::string>& faults) {
  std::string text;
  for (std::size_t i = 0; i < faults.size() && i < 20; ++i) text += "\n  " + faults[i];
  return text;
}

const fs::path BUILD_CODES = fs::path(TAPE_BIN_DIR) / "code_ims";

struct QueueCase {
  std::string name;
  std::shared_ptr<const TapeKind> kind;
  std::string start;
  std::string end;
  std::string paper;
  std::int32_t book;
  std::int64_t first_column;
};

const std::vector<QueueCase> CASES = {
    {"old tape 0-2 m", std::make_shared<old_tape::ParentTape>(), "0", "2", "a4",
     static_cast<std::int32_t>(codebook_size_for_end(2)), 0},
    {"sub-tape 5-7 m of 0-20 m", old_tape::sub_tape_of("0", "20"), "5", "7", "roll:60x1000",
     static_cast<std::int32_t>(codebook_size_for_end(20)), column_index(5)},
    {"new tape 4700-4702 m", std::make_shared<new_tape::NewTape>(), "4700", "4702", "a3", 700,
     column_index(4700)},
};

// What `printer` wrote at `out` for the case's print file of `pages` pages printed with `correction`: its
// pages, every column once in order and at the pitch.
void expect_printed(const fs::path& out, const QueueCase& c, const Correction& correction, std::int64_t pages,
                    const fs::path& folder, const std::string& printer) {
  std::vector<std::string> faults;
  const Printed seen = read_printed(out, print::parse_paper(c.paper).kind == print::PaperKind::roll,
                                    correction.along, correction.across, folder / "pages", faults);
  EXPECT_EQ(static_cast<std::int64_t>(seen.pages), pages);
  AppFolders folders;
  folders.code_folder = BUILD_CODES;
  folders.output_folder = folder / "plan";
  const std::int64_t length =
      c.kind->documents(c.kind->plan(c.start, c.end, folders)).documents.at(0).layout.length;
  const CodeRows book = code_rows_slice(c.book, c.first_column, length);
  ASSERT_EQ(seen.codes.size(), book.row1.size()) << "columns read" << all(faults);
  for (std::size_t i = 0; i < seen.codes.size(); ++i) {
    if (seen.codes[i] != std::pair<int, int>(book.row1[i], book.row2[i]))
      faults.push_back("column " + std::to_string(i) + " reads " + std::to_string(seen.codes[i].first) + "/" +
                       std::to_string(seen.codes[i].second));
  }
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << all(faults);
  std::cout << c.name << " on " << c.paper << " through " << printer << " (along x" << correction.along
            << ", across x" << correction.across << "): " << seen.codes.size() << " columns on " << seen.pages
            << " pages; steps off by at most " << mm(seen.worst_step) << " mm, rows by "
            << mm(seen.worst_rows) << " mm\n";
}

// Prints the case's print file with `calibrations` and reads what the queue wrote.
void print_and_read(const Queues& q, const QueueCase& c, const Calibrations& calibrations,
                    const Correction& expected, const fs::path& folder) {
  const auto made = make_print_files(*c.kind, c.start, c.end, c.paper, folder / "files", BUILD_CODES);
  ASSERT_EQ(made.print_files.size(), 1u);
  // A name of its own for each print, to find what the queue wrote for it.
  const std::string stem = "case" + std::to_string(std::hash<std::string>{}(folder.string()) % 100000000);
  const fs::path pdf = made.print_files[0].parent_path() / (stem + ".pdf");
  fs::rename(made.print_files[0], pdf);
  const PrintOutcome outcome = print_files(system_printers(), {pdf}, {q.pdf, std::nullopt}, calibrations);
  ASSERT_EQ(outcome.files.size(), 1u);
  EXPECT_EQ(outcome.files[0].correction, expected);
  const fs::path out = printed(q, q.pdf, stem);
  ASSERT_FALSE(out.empty()) << "the queue wrote nothing for " << stem;
  expect_printed(out, c, expected, outcome.files[0].pages, folder, q.pdf);
}

TEST(PrintQueue, PrintedPagesKeepEveryColumnInOrderAtThePitch) {
  REQUIRE_QUEUES(q);
  const TempFolder folder("print_queue_pages");
  for (const QueueCase& c : CASES) {
    SCOPED_TRACE(c.name + " on " + c.paper);
    print_and_read(*q, c, {}, {}, folder.path() / c.paper);
  }
}

TEST(PrintQueue, ACalibratedPrintIsScaledByItsCorrection) {
  REQUIRE_QUEUES(q);
  const TempFolder folder("print_queue_calibrated");
  const Correction correction{0.996, 1.005};
  for (const QueueCase& c : {CASES[0], CASES[1]}) {
    SCOPED_TRACE(c.name + " on " + c.paper);
    Calibrations calibrations;
    calibrations.set(q->pdf, calibration_paper(print::parse_paper(c.paper)), correction);
    print_and_read(*q, c, calibrations, correction, folder.path() / c.paper);
  }
}

// What another program printed to such a queue, read back the same way: windows/release_check prints the old
// tape 0-2 m on A4 with the Windows build under Wine, which hands it to CUPS, and names here what the queue
// wrote. Skipped in every other run.
TEST(PrintQueue, APrintOfTheWindowsBuildUnderWineKeepsEveryColumnAtThePitch) {
  const char* out = std::getenv("TAPE_PRINTED_UNDER_WINE");
  if (out == nullptr) GTEST_SKIP() << "reads what windows/release_check printed under Wine";
  const TempFolder folder("print_queue_wine");
  expect_printed(out, CASES[0], {}, 3, folder.path(), "Wine");
}

TEST(PrintQueue, ARefusedPrintPrintsNothing) {
  REQUIRE_QUEUES(q);
  const TempFolder folder("print_queue_refused");
  const auto sheet =
      make_print_files(old_tape::ParentTape(), "0", "2", "a4", folder.path() / "a4", BUILD_CODES);
  const auto roll = make_print_files(old_tape::ParentTape(), "0", "30", "roll:60x1000",
                                     folder.path() / "roll", BUILD_CODES);
  const struct {
    fs::path file;
    std::string why;
  } cases[] = {
      {sheet.print_files[0],
       "打印机 " + q->narrow +
           " 在纸的下边 12.0 mm 以内不能打印，而打印文件 0.0_2.0.pdf 第 1 页的裁切标记离这条纸边只有 "
           "10.4 mm：请换一台能打印到纸边的打印机，或在打印机的设置中选用无边距打印"},
      {roll.print_files[0],
       "打印文件 0.0_30.0.pdf 的页长 1000.0 mm，打印机 " + q->narrow +
           " 最长只能进纸 499.9 mm：请用不长于它的页长重新生成打印文件（如 roll:60x499）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.string());
    try {
      (void)print_files(system_printers(), {c.file}, {q->narrow, std::nullopt}, {});
      ADD_FAILURE() << "printed";
    } catch (const InvalidInput& e) {
      EXPECT_EQ(e.what(), c.why);
    }
  }
  EXPECT_EQ(jobs(q->narrow, CUPS_WHICHJOBS_ALL), 0);
  // (Other tests print to the other queue meanwhile: what would be these files is looked for by name.)
  std::this_thread::sleep_for(std::chrono::seconds(1));
  for (const auto& entry : fs::directory_iterator(q->dir / "out")) {
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.starts_with("0.0_2.0") || name.starts_with("0.0_30.0")) << name;
  }
}

// tapegen run as a user runs it, its settings in `config`; standard output and error, and the exit status.
struct Ran {
  int status;
  std::string out;
  std::string err;
};

Ran tapegen(const std::string& args, const fs::path& config) {
  const fs::path out = config / "out.txt";
  const fs::path err = config / "err.txt";
  const std::string command = "XDG_CONFIG_HOME='" + config.string() + "' '" + TAPEGEN_PATH + "' " + args +
                              " >'" + out.string() + "' 2>'" + err.string() + "'";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testing_support::read_text(out),
          testing_support::read_text(err)};
}

TEST(PrintQueue, TapegenPrintsListsThePrintersAndCalibrates) {
  REQUIRE_QUEUES(q);
  const TempFolder folder("print_queue_tapegen");
  const fs::path config = folder.path() / "config";
  fs::create_directories(config);
  const Ran listed = tapegen("printers", config);
  EXPECT_EQ(listed.status, 0);
  EXPECT_NE(listed.out.find(q->pdf + DEFAULT_MARK_TEXT + "\n"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find(q->narrow + "\n"), std::string::npos) << listed.out;

  const auto made =
      make_print_files(old_tape::ParentTape(), "0", "2", "a4", folder.path() / "files", BUILD_CODES);
  const fs::path pdf = made.print_files[0].parent_path() / "tapegen_print.pdf";
  fs::rename(made.print_files[0], pdf);
  const Ran html = tapegen("print '" + made.plan.documents[0].path.string() + "'", config);
  EXPECT_EQ(html.status, 2);
  EXPECT_EQ(html.err,
            "无法打印: " + made.plan.documents[0].path.string() + " " + HTML_NOT_PRINT_FILE_TEXT + "\n");

  // The calibration sheet: its bars 250 mm along the tape and 180 mm across it, as printed.
  const std::set<fs::path> before_sheet(fs::directory_iterator(q->dir / "out"), fs::directory_iterator());
  const Ran sheet = tapegen("calibrate --printer " + q->pdf + " --paper a4", config);
  EXPECT_EQ(sheet.status, 0) << sheet.err;
  EXPECT_NE(sheet.out.find(MEASURE_TEXT), std::string::npos) << sheet.out;
  // (CUPS-PDF spells each byte of a title's Chinese in octal.)
  std::string octal;
  for (const unsigned char c : std::string(CALIBRATION_SHEET_TITLE)) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%s%03o", octal.empty() ? "" : "_", c);
    octal += digits;
  }
  const fs::path sheet_out = printed(*q, q->pdf, octal, before_sheet);
  ASSERT_FALSE(sheet_out.empty());
  const fs::path pages = folder.path() / "sheet";
  fs::create_directories(pages);
  cv::Mat image =
      cv::imread(print_testing::rasterise(sheet_out, DPI, pages).at(0).string(), cv::IMREAD_GRAYSCALE);
  cv::rotate(image, image, cv::ROTATE_90_CLOCKWISE);
  const CalibrationSheet drawn(q->pdf, print::parse_paper("a4"));
  EXPECT_NEAR(print_testing::bar_length(image, drawn.along(), DPI), 250, 0.1);
  EXPECT_NEAR(print_testing::bar_length(image, drawn.across(), DPI), 180, 0.1);

  const Ran far = tapegen("calibrate --printer " + q->pdf + " --paper a4 --measured 260 180", config);
  EXPECT_EQ(far.status, 2);
  EXPECT_EQ(far.err.rfind("打印机校准无效: 沿码带的线段应为 250 mm，量得 260 mm，相差 4.0 %，超过 3 %", 0),
            0u)
      << far.err;
  const Ran stored = tapegen("calibrate --printer " + q->pdf + " --paper a4 --measured 251 179.1", config);
  EXPECT_EQ(stored.status, 0) << stored.err;
  const Ran list = tapegen("calibrate --list", config);
  EXPECT_EQ(list.out, "打印机 " + q->pdf + "  纸张 a4  沿码带 ×0.9960  横向 ×1.0050\n");

  // Printed with it: the line says so, and the pitch is the correction's.
  const Ran print = tapegen("print '" + pdf.string() + "' --printer " + q->pdf, config);
  EXPECT_EQ(print.status, 0) << print.err;
  EXPECT_EQ(print.out,
            sent_line(q->pdf, pdf.string(), 3) + "，" + correction_line(250.0 / 251, 180 / 179.1) + "\n");
  const fs::path out = printed(*q, q->pdf, "tapegen_print");
  ASSERT_FALSE(out.empty());
  std::vector<std::string> faults;
  const Printed seen = read_printed(out, false, 250.0 / 251, 180 / 179.1, folder.path() / "pages", faults);
  EXPECT_EQ(seen.codes.size(), 100u);
  EXPECT_TRUE(faults.empty()) << all(faults);

  const Ran reset = tapegen("calibrate --printer " + q->pdf + " --paper a4 --reset", config);
  EXPECT_EQ(reset.status, 0);
  EXPECT_EQ(tapegen("calibrate --list", config).out, std::string(NO_CALIBRATION_TEXT) + "\n");
}

}  // namespace
}  // namespace tape::printing
