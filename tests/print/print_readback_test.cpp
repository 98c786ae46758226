// Read-back of printed tapes: PDFs of real code pages, rasterised by poppler as a printer would print them,
// read by the ArUco detector. Every column's two codes must appear once, in tape order across strips and
// pages; within a strip the columns 20 mm apart and the markers 15 mm; the first and last column of every
// strip 10 mm from its cut marks, so that strips laid end to end keep the pitch, across the print files of
// one request and where a piece is laid into a tape cut in a gap; the scale checks 100 mm and 40 mm; the
// pages of the planned size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "code_folder.h"
#include "marker_detection.h"
#include "new_tape_entry.h"
#include "new_tape_generation.h"
#include "old_tape_family.h"
#include "page_drawings.h"
#include "page_reading.h"
#include "pdf_tools.h"
#include "piece.h"
#include "print_file.h"
#include "print_geometry.h"
#include "tape_arithmetic.h"
#include "tape_layouts.h"
#include "tape_pdf.h"
#include "tape_range.h"

namespace tape::print {
namespace {

using testing_support::new_layout;
using testing_support::old_layout;

namespace fs = std::filesystem;
using namespace print_testing;
using print_testing::bar_length;
using print_testing::ColumnSeen;
using print_testing::dark_runs;
using print_testing::PageReader;
using print_testing::StripSeen;
using testing_support::TempFolder;

// poppler's rasteriser snaps the edges of rectangles to whole pixels: half a pixel (0.032 mm at 400 dpi) per
// edge on top of the print's own error, well inside the step tolerance.
constexpr int DPI = 400;
constexpr double MM_PER_PX = 25.4 / DPI;
constexpr double STEP_TOLERANCE_MM = 0.1;    // one column to the next, a marker's side, a cut mark's distance
constexpr double PITCH_TOLERANCE_MM = 0.02;  // the pitch fitted over a strip
constexpr double SCALE_TOLERANCE_MM = 0.1;
// Half a pitch each side of a join, read at 1200 dpi.
constexpr double JOIN_TOLERANCE_MM = 0.02;

struct ReadbackCase {
  std::string name;
  DocumentLayout layout;
  std::int32_t book = 0;          // codes in the code book
  std::int64_t first_column = 0;  // the document's first column in the book
  std::string paper;
};

const std::vector<ReadbackCase> CASES = {
    {"old tape 0-2 m", old_layout(column_index(2), 0), static_cast<std::int32_t>(codebook_size_for_end(2)), 0,
     "a4"},
    {"sub-tape 5-7 m of 0-20 m", old_layout(column_index(7) - column_index(5), 5),
     static_cast<std::int32_t>(codebook_size_for_end(20)), column_index(5), "roll:60x1000"},
    {"new tape 4700-4703 m", new_layout(column_index(4703) - column_index(4700), 4700, 1),
     new_tape::NEW_TAPE_BOOK_SIZE, column_index(4700), "a3"},
};

std::string mm(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

// What a strip shows at its two ends: its first and last columns' codes and how far their centres lie from
// its cut marks.
struct StripEnds {
  std::pair<int, int> first_codes;
  std::pair<int, int> last_codes;
  double before = 0;  // mm from the begin cut mark to the first column's centre
  double after = 0;   // mm from the last column's centre to the end cut mark
};

// Reads the strips of `pages` (of `pdf`, counted from 1) and the checks of each page; faults go to `faults`.
std::vector<StripEnds> read_strip_ends(const fs::path& pdf, const PrintPlan& plan, int first_page,
                                       int last_page, const fs::path& folder,
                                       std::vector<std::string>& faults) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::vector<fs::path> pages = rasterise(pdf, DPI, folder, first_page, last_page);
  std::vector<StripEnds> ends;
  const bool roll = plan.paper().kind == PaperKind::roll;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const cv::Mat image = cv::imread(pages[p].string(), cv::IMREAD_GRAYSCALE);
    const PrintPage planned = plan.page(first_page - 1 + static_cast<std::int64_t>(p));
    for (const ScaleCheck& check : planned.scale_checks) {
      const double length = bar_length(image, check);
      if (std::abs(length - check.length_mm) > SCALE_TOLERANCE_MM) {
        faults.push_back("the " + mm(check.length_mm) + " mm check measures " + mm(length) + " mm");
      }
    }
    for (const StripSeen& strip : PageReader(image, roll).read(faults)) {
      if (strip.columns.empty() || strip.cut_marks.size() != 2) {
        faults.push_back("a strip without columns or two cut marks");
        continue;
      }
      const ColumnSeen& first = strip.columns.front();
      const ColumnSeen& last = strip.columns.back();
      ends.push_back({{first.top, first.bottom},
                      {last.top, last.bottom},
                      (first.u_top + first.u_bottom) / 2 - strip.cut_marks[0],
                      strip.cut_marks[1] - (last.u_top + last.u_bottom) / 2});
    }
  }
  return ends;
}

TEST(PrintReadback, EveryColumnOnceInTapeOrderAtTheTapesScaleOnPagesOfThePapersSize) {
  if (!have_tool("pdftoppm") || !have_tool("pdfinfo")) GTEST_SKIP() << "poppler-utils is not installed";
  const TempFolder folder("print_readback");
  const DrawingSource drawings = testing_support::processed_drawings(fs::path(TAPE_BIN_DIR) / "code_ims");
  for (const ReadbackCase& c : CASES) {
    SCOPED_TRACE(c.name + " on " + c.paper);
    const Paper paper = parse_paper(c.paper);
    const bool roll = paper.kind == PaperKind::roll;
    const CodeRows columns = code_rows_slice(c.book, c.first_column, c.layout.length);
    const fs::path pdf = folder.path() / "tape.pdf";
    write_tape_pdf({pdf, c.layout, columns, drawings, paper});

    const PrintPlan plan(c.layout, paper);
    const std::vector<PageSize> sizes = page_sizes(pdf);
    ASSERT_EQ(static_cast<std::int64_t>(sizes.size()), plan.page_count());
    for (std::size_t p = 0; p < sizes.size(); ++p) {
      EXPECT_NEAR(sizes[p].width_mm, paper.width_mm, 0.005);
      EXPECT_NEAR(sizes[p].height_mm, plan.page(static_cast<std::int64_t>(p)).height_mm, 0.005);
    }
    const fs::path pages_folder = folder.path() / "pages";
    fs::remove_all(pages_folder);
    fs::create_directories(pages_folder);
    const std::vector<fs::path> pages = rasterise(pdf, DPI, pages_folder);
    ASSERT_FALSE(pages.empty());

    std::vector<std::string> faults;
    std::vector<std::pair<int, int>> codes_read;
    double worst_step = 0;
    double worst_pitch = 0;
    double worst_cut = 0;
    std::size_t strips_read = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
      const cv::Mat image = cv::imread(pages[p].string(), cv::IMREAD_GRAYSCALE);
      ASSERT_FALSE(image.empty()) << pages[p];
      const PrintPage planned = plan.page(static_cast<std::int64_t>(p));
      EXPECT_NEAR(image.cols * MM_PER_PX, paper.width_mm, MM_PER_PX);
      EXPECT_NEAR(image.rows * MM_PER_PX, planned.height_mm, MM_PER_PX);
      for (const ScaleCheck& check : planned.scale_checks) {
        const double bar = bar_length(image, check);
        if (std::abs(bar - check.length_mm) > SCALE_TOLERANCE_MM) {
          faults.push_back("page " + std::to_string(p + 1) + ": the " + mm(check.length_mm) +
                           " mm check measures " + mm(bar) + " mm");
        }
      }
      const PageReader reader(image, roll);
      for (const StripSeen& strip : reader.read(faults)) {
        ++strips_read;
        const std::string where = "page " + std::to_string(p + 1) + " strip " + std::to_string(strips_read);
        const std::vector<ColumnSeen>& cols = strip.columns;
        if (cols.empty()) continue;
        // Steps between neighbours, and the pitch fitted over the strip (least squares on both rows).
        double sum_c = 0, sum_u = 0, sum_cc = 0, sum_cu = 0, n = 0;
        for (std::size_t i = 0; i < cols.size(); ++i) {
          codes_read.emplace_back(cols[i].top, cols[i].bottom);
          if (i > 0) {
            for (const double step :
                 {cols[i].u_top - cols[i - 1].u_top, cols[i].u_bottom - cols[i - 1].u_bottom}) {
              worst_step = std::max(worst_step, std::abs(step - COLUMN_PITCH_MM));
              if (std::abs(step - COLUMN_PITCH_MM) > STEP_TOLERANCE_MM) {
                faults.push_back(where + ": a step of " + mm(step) + " mm before its column " +
                                 std::to_string(i + 1));
              }
            }
          }
          for (const double u : {cols[i].u_top, cols[i].u_bottom}) {
            const auto c = static_cast<double>(i);
            sum_c += c;
            sum_u += u;
            sum_cc += c * c;
            sum_cu += c * u;
            ++n;
          }
        }
        if (cols.size() >= 2) {
          const double pitch = (n * sum_cu - sum_c * sum_u) / (n * sum_cc - sum_c * sum_c);
          worst_pitch = std::max(worst_pitch, std::abs(pitch - COLUMN_PITCH_MM));
          if (std::abs(pitch - COLUMN_PITCH_MM) > PITCH_TOLERANCE_MM) {
            faults.push_back(where + ": a pitch of " + mm(pitch) + " mm fitted over " +
                             std::to_string(cols.size()) + " columns");
          }
        }
        // The cut marks: 10 mm (half a pitch) before the first column's centre and after the last one's, the
        // document's first and last strips included.
        if (strip.cut_marks.size() != 2) {
          faults.push_back(where + ": " + std::to_string(strip.cut_marks.size()) +
                           " cut marks below the tape");
          continue;
        }
        const double before = cols.front().u_top - strip.cut_marks[0];
        const double after = strip.cut_marks[1] - cols.back().u_top;
        const double expected_before = COLUMN_PITCH_MM / 2;
        const double expected_after = COLUMN_PITCH_MM / 2;
        worst_cut =
            std::max({worst_cut, std::abs(before - expected_before), std::abs(after - expected_after)});
        if (std::abs(before - expected_before) > STEP_TOLERANCE_MM ||
            std::abs(after - expected_after) > STEP_TOLERANCE_MM) {
          faults.push_back(where + ": the first column " + mm(before) + " mm after the cut, the last " +
                           mm(after) + " mm before it");
        }
      }
    }

    // Every column once, in tape order across strips and pages.
    ASSERT_EQ(codes_read.size(), static_cast<std::size_t>(c.layout.length)) << "columns read";
    for (std::size_t i = 0; i < codes_read.size(); ++i) {
      const std::pair<int, int> expected(columns.row1[i], columns.row2[i]);
      if (codes_read[i] != expected) {
        faults.push_back("column " + std::to_string(c.first_column + static_cast<std::int64_t>(i)) +
                         " reads " + std::to_string(codes_read[i].first) + "/" +
                         std::to_string(codes_read[i].second) + ", the book has " +
                         std::to_string(expected.first) + "/" + std::to_string(expected.second));
      }
    }
    std::string all;
    for (std::size_t i = 0; i < faults.size() && i < 20; ++i) all += "\n  " + faults[i];
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << all;
    std::cout << c.name << " on " << c.paper << ": " << codes_read.size() << " columns in " << strips_read
              << " strips on " << pages.size() << " pages; steps off by at most " << mm(worst_step)
              << " mm, fitted pitch by at most " << mm(worst_pitch) << " mm, cut marks by at most "
              << mm(worst_cut) << " mm\n";
  }
}

// How far a column's centre lies from a cut line along the tape, read finely: the page's region around the
// column and the cut mark below the tape rendered at 1200 dpi, where poppler's snapping of edges to whole
// pixels costs at most 0.011 mm, the column's centre the middle of its two markers.
double centre_to_cut(const fs::path& pdf, std::int64_t page, const Strip& strip, std::int64_t column,
                     double cut_mm, const fs::path& folder) {
  constexpr int FINE_DPI = 1200;
  constexpr double FINE_MM_PER_PX = 25.4 / FINE_DPI;
  const double cut_across = INNER_HEIGHT_MM + BORDER_BOTTOM_MM +
                            (strip.along_axis.y != 0 ? ROLL_CUT_MARK_GAP_MM + ROLL_CUT_MARK_LENGTH_MM / 2
                                                     : CUT_MARK_GAP_MM + CUT_MARK_LENGTH_MM / 2);
  const double from = std::min(20.0 * static_cast<double>(column), cut_mm) - 2;
  const double to = std::max(20.0 * static_cast<double>(column + 1), cut_mm) + 2;
  const Point a = strip.at(from, -2);
  const Point b = strip.at(to, cut_across + 2);
  const auto px = [](double mm) { return static_cast<int>(std::floor(mm / FINE_MM_PER_PX)); };
  const int x = px(std::min(a.x, b.x));
  const int y = px(std::min(a.y, b.y));
  const int w = px(std::max(a.x, b.x)) - x;
  const int h = px(std::max(a.y, b.y)) - y;
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path prefix = folder / "fine";
  (void)run_tool("pdftoppm",
                 {"-r", std::to_string(FINE_DPI), "-gray", "-f", std::to_string(page + 1), "-l",
                  std::to_string(page + 1), "-x", std::to_string(x), "-y", std::to_string(y), "-W",
                  std::to_string(w), "-H", std::to_string(h), "-singlefile", pdf.string(), prefix.string()});
  const cv::Mat image = cv::imread(prefix.string() + ".pgm", cv::IMREAD_GRAYSCALE);
  if (image.empty()) return -1;
  const double cell_px = CELL_MM / FINE_MM_PER_PX;
  const std::vector<reading::Marker> markers = reading::detect_markers(image, 0.8 * cell_px, 1.25 * cell_px);
  // Page millimetres of a pixel position in the crop, and the along-tape coordinate of a page point.
  const auto page_mm = [&](cv::Point2d p) {
    return Point{(p.x + x + 0.5) * FINE_MM_PER_PX, (p.y + y + 0.5) * FINE_MM_PER_PX};
  };
  const Point origin = strip.at(strip.begin_mm, 0);
  const auto along = [&](Point p) {
    return (p.x - origin.x) * strip.along_axis.x + (p.y - origin.y) * strip.along_axis.y + strip.begin_mm;
  };
  const double column_centre = 20.0 * static_cast<double>(column) + 10;
  double sum = 0;
  int found = 0;
  for (const reading::Marker& marker : markers) {
    const double u = along(page_mm(marker.centre));
    if (std::abs(u - column_centre) < 5) {
      sum += u;
      ++found;
    }
  }
  if (found != 2) return -1;
  // The cut mark: dark pixels on the line through its middle, along the tape, weighed by their darkness.
  std::vector<std::uint8_t> line;
  std::vector<double> line_along;
  for (double u = cut_mm - 1.5; u <= cut_mm + 1.5; u += FINE_MM_PER_PX / 2) {
    const Point p = strip.at(u, cut_across);
    const int col = static_cast<int>(std::floor(p.x / FINE_MM_PER_PX)) - x;
    const int row = static_cast<int>(std::floor(p.y / FINE_MM_PER_PX)) - y;
    if (col < 0 || row < 0 || col >= image.cols || row >= image.rows) return -1;
    line.push_back(image.at<std::uint8_t>(row, col));
    line_along.push_back(u);
  }
  const std::vector<double> runs = dark_runs(line);
  if (runs.size() != 1) return -1;
  // dark_runs gives a position in samples, half a pixel apart.
  const double step = FINE_MM_PER_PX / 2;
  const double cut_seen = line_along.front() + runs.front() * step;
  return std::abs(cut_seen - sum / found);
}

// The text poppler finds on pages `first` to `last` (from 1) of `pdf`.
std::string page_text(const fs::path& pdf, int first, int last) {
  return run_tool("pdftotext", {"-f", std::to_string(first), "-l", std::to_string(last), "-enc", "UTF-8",
                                pdf.string(), "-"});
}

const AppFolders BUILD_FOLDERS = [] {
  AppFolders folders;
  folders.code_folder = fs::path(TAPE_BIN_DIR) / "code_ims";
  return folders;
}();

// The print files of one request join as its strips do: the last strip of 0.0_100.4.pdf and the first of
// 0.0_100.4_part2.pdf laid end to end keep the 20 mm pitch, their codes are neighbours in the book, and their
// strips are counted over the request.
TEST(PrintReadback, ConsecutivePrintFilesOfARequestJoinAtThePitch) {
  if (!have_tool("pdftoppm") || !have_tool("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  const TempFolder folder("print_readback_join");
  for (const std::string paper_text : {"a4", "roll:60x1000"}) {
    SCOPED_TRACE(paper_text);
    const Paper paper = parse_paper(paper_text);
    const new_tape::NewTape kind;
    const GenerationJob job{TapeRange{0, 100.4, 100.4}, folder.path() / "0.0_100.4.html", folder.path(),
                            BUILD_FOLDERS.code_folder};
    const GenerationPlan plan = kind.documents(job);
    ASSERT_EQ(plan.documents.size(), 2u);
    const std::shared_ptr<const PrintFiles> files = print_files_on(paper);
    files->write(plan, 0, GenerationOptions{}, {});
    files->write(plan, 1, GenerationOptions{}, {});
    const fs::path first_pdf = print_file_path(plan.documents[0].path);
    const fs::path second_pdf = print_file_path(plan.documents[1].path);
    const PrintPlan first_plan(plan.documents[0].layout, paper);
    const PrintPlan second_plan(plan.documents[1].layout, paper);
    const auto last_page = static_cast<int>(first_plan.page_count());

    std::vector<std::string> faults;
    const std::vector<StripEnds> before_join =
        read_strip_ends(first_pdf, first_plan, last_page, last_page, folder.path() / "first", faults);
    const std::vector<StripEnds> after_join =
        read_strip_ends(second_pdf, second_plan, 1, 1, folder.path() / "second", faults);
    ASSERT_TRUE(faults.empty()) << faults.front();
    ASSERT_FALSE(before_join.empty());
    ASSERT_FALSE(after_join.empty());
    const StripEnds& end = before_join.back();
    const StripEnds& start = after_join.front();
    const CodeRows book = build_code_rows(new_tape::NEW_TAPE_BOOK_SIZE);
    EXPECT_EQ(end.last_codes, std::make_pair(book.row1[4999], book.row2[4999]));
    EXPECT_EQ(start.first_codes, std::make_pair(book.row1[5000], book.row2[5000]));
    // Finely: the last column of the first file to its end cut, the second file's begin cut to its first
    // column.
    const Strip last_strip = first_plan.page(last_page - 1).strips.back();
    const Strip first_strip = second_plan.page(0).strips.front();
    const double after = centre_to_cut(first_pdf, last_page - 1, last_strip, last_strip.end_column - 1,
                                       last_strip.end_mm, folder.path() / "fine");
    const double before = centre_to_cut(second_pdf, 0, first_strip, first_strip.first_column,
                                        first_strip.begin_mm, folder.path() / "fine");
    const double join = after + before;
    EXPECT_NEAR(after, COLUMN_PITCH_MM / 2, JOIN_TOLERANCE_MM);
    EXPECT_NEAR(before, COLUMN_PITCH_MM / 2, JOIN_TOLERANCE_MM);
    EXPECT_NEAR(join, COLUMN_PITCH_MM, JOIN_TOLERANCE_MM);
    std::cout << "0-100.4 m on " << paper_text << ": across the join of the two print files " << mm(after)
              << " + " << mm(before) << " = " << mm(join) << " mm\n";

    // Strips counted over the request: the second file goes on from the first.
    const std::int64_t total = first_plan.strip_count() + second_plan.strip_count();
    const std::string last_text = page_text(first_pdf, last_page, last_page);
    const std::string first_text = page_text(second_pdf, 1, 1);
    EXPECT_NE(last_text.find(std::to_string(first_plan.strip_count()) + "/" + std::to_string(total)),
              std::string::npos)
        << last_text;
    EXPECT_NE(first_text.find(std::to_string(first_plan.strip_count() + 1) + "/" + std::to_string(total)),
              std::string::npos)
        << first_text;
    EXPECT_NE(first_text.find("新码带 0–100.4 m"), std::string::npos) << first_text;
    EXPECT_NE(first_text.find("0.0_100.4_part2"), std::string::npos) << first_text;
  }
}

// A piece as a repair makes it (a sub-tape of the parent, from one column edge to another) splices into a
// tape cut in the gaps before and after it: 10 mm from each cut mark to its outer columns' centres, as the
// laid tape's own strips have, so the pitch holds at 20 mm across both joins.
TEST(PrintReadback, APieceSplicesIntoATapeCutInAGap) {
  if (!have_tool("pdftoppm") || !have_tool("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  const TempFolder folder("print_readback_piece");
  reading::TapePlace place;
  place.book_size = static_cast<std::int32_t>(codebook_size_for_end(20));
  place.families = {old_tape::family()};
  const TapeHint hint = TapeHint::whole(place.families, old_tape::family(), {0, 20});
  const CodeRows book = build_code_rows(place.book_size);
  for (const auto& [piece, paper_text] : {std::pair{repair::Piece{28, 33}, std::string("a4")},
                                          std::pair{repair::Piece{500, 501}, std::string("roll:55x166")}}) {
    SCOPED_TRACE(paper_text);
    const Paper paper = parse_paper(paper_text);
    const PieceMaking made = repair::piece_job(piece, place, hint, folder.path(), BUILD_FOLDERS.code_folder);
    const GenerationPlan plan = made.kind->documents(made.job);
    ASSERT_EQ(plan.documents.size(), 1u);
    print_files_on(paper)->write(plan, 0, GenerationOptions{}, {});
    const fs::path pdf = print_file_path(plan.documents[0].path);
    const PrintPlan print_plan(plan.documents[0].layout, paper);
    std::vector<std::string> faults;
    const std::vector<StripEnds> strips = read_strip_ends(
        pdf, print_plan, 1, static_cast<int>(print_plan.page_count()), folder.path() / "pages", faults);
    ASSERT_TRUE(faults.empty()) << faults.front();
    ASSERT_EQ(strips.size(), static_cast<std::size_t>(print_plan.strip_count()));
    const auto first = static_cast<std::size_t>(piece.first_column);
    const auto last = static_cast<std::size_t>(piece.end_column - 1);
    EXPECT_EQ(strips.front().first_codes, std::make_pair(book.row1[first], book.row2[first]));
    EXPECT_EQ(strips.back().last_codes, std::make_pair(book.row1[last], book.row2[last]));
    // The laid tape cut in a gap leaves half a pitch beside its columns: the piece's half pitch completes it.
    const Strip first_strip = print_plan.strip(0);
    const Strip last_strip = print_plan.strip(print_plan.strip_count() - 1);
    const double before = centre_to_cut(pdf, 0, first_strip, first_strip.first_column, first_strip.begin_mm,
                                        folder.path() / "fine");
    const double after = centre_to_cut(pdf, print_plan.page_count() - 1, last_strip,
                                       last_strip.end_column - 1, last_strip.end_mm, folder.path() / "fine");
    EXPECT_NEAR(before, COLUMN_PITCH_MM / 2, JOIN_TOLERANCE_MM);
    EXPECT_NEAR(after, COLUMN_PITCH_MM / 2, JOIN_TOLERANCE_MM);
    std::cout << "piece of columns " << piece.first_column << "-" << piece.end_column - 1 << " on "
              << paper_text << ": " << mm(before) << " mm before its first column, " << mm(after)
              << " mm after its last; spliced into a tape cut in its gaps, "
              << mm(COLUMN_PITCH_MM / 2 + before) << " and " << mm(after + COLUMN_PITCH_MM / 2) << " mm\n";
    const std::string text = page_text(pdf, 1, 1);
    const std::string stretch = repair::column_edge_text(piece.first_column) + "–" +
                                repair::column_edge_text(piece.end_column) + " m";
    EXPECT_NE(text.find(stretch), std::string::npos) << text;
    EXPECT_NE(text.find("子码带"), std::string::npos) << text;
    EXPECT_NE(text.find("（母码带 0–20 m）"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace tape::print
