// Read-back of printed tapes: PDFs of real code pages, rasterised by poppler as a printer would print them,
// read by the ArUco detector. Every column's two codes must appear once, in tape order across strips and
// pages; within a strip the columns 20 mm apart and the markers 15 mm; the first and last column 10 mm from
// the strip's cut marks, so that strips laid end to end keep the pitch; the scale check 100 mm; the pages of
// the paper's size.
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
#include <unordered_map>
#include <vector>

#include "code_folder.h"
#include "code_pipeline.h"
#include "marker_detection.h"
#include "new_tape_generation.h"
#include "pdf_tools.h"
#include "print_geometry.h"
#include "tape_arithmetic.h"
#include "tape_layouts.h"
#include "tape_pdf.h"

namespace tape::print {
namespace {

using testing_support::new_layout;
using testing_support::old_layout;

namespace fs = std::filesystem;
using namespace print_testing;
using testing_support::TempFolder;

// poppler's rasteriser snaps the edges of rectangles to whole pixels: half a pixel (0.032 mm at 400 dpi) per
// edge on top of the print's own error, well inside the step tolerance.
constexpr int DPI = 400;
constexpr double MM_PER_PX = 25.4 / DPI;
constexpr double STEP_TOLERANCE_MM = 0.1;    // one column to the next, a marker's side, a cut mark's distance
constexpr double PITCH_TOLERANCE_MM = 0.02;  // the pitch fitted over a strip
constexpr double SCALE_TOLERANCE_MM = 0.1;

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

// The processed drawings of the build's code pages, as a generation makes them.
DrawingSource code_page_drawings() {
  const fs::path folder = fs::path(TAPE_BIN_DIR) / "code_ims";
  auto cache = std::make_shared<std::unordered_map<std::int32_t, std::shared_ptr<const std::string>>>();
  return [folder, cache](std::int32_t code) {
    auto& drawing = (*cache)[code];
    if (!drawing) drawing = std::make_shared<const std::string>(process_code_checked(folder, code));
    return drawing;
  };
}

std::string mm(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

// A marker placed on the tape: u along it, v across it (downward from its top edge), in mm on the page.
struct Seen {
  int id;
  double u;
  double v;
  double side;
};

struct ColumnSeen {
  int top;
  int bottom;
  double u_top;
  double u_bottom;
  double v_top;
  double v_bottom;
};

struct StripSeen {
  std::vector<ColumnSeen> columns;
  std::vector<double> cut_marks;  // u of the cut marks found below the tape
};

// Dark runs along a line of pixels: their middles, in pixels from the line's start.
std::vector<double> dark_runs(const std::vector<std::uint8_t>& line) {
  std::vector<double> middles;
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] >= 128) {
      ++i;
      continue;
    }
    const std::size_t begin = i;
    while (i < line.size() && line[i] < 128) ++i;
    middles.push_back((static_cast<double>(begin) + static_cast<double>(i) - 1) / 2);
  }
  return middles;
}

class PageReader {
 public:
  PageReader(const cv::Mat& image, bool roll) : image_(image), roll_(roll) {}

  // u and v of a pixel position, and back: sheets run along x; rolls down the page, their top edge to the
  // right.
  [[nodiscard]] double u_of(cv::Point2d p) const { return (roll_ ? p.y : p.x) * MM_PER_PX; }
  [[nodiscard]] double v_of(cv::Point2d p) const { return (roll_ ? -p.x : p.y) * MM_PER_PX; }

  // The line of pixels at across position v, along the whole page.
  // The line of pixels at across position v, along the whole page; empty when it lies off the page.
  [[nodiscard]] std::vector<std::uint8_t> along_line(double v) const {
    std::vector<std::uint8_t> line;
    const auto at = static_cast<int>(std::lround((roll_ ? -v : v) / MM_PER_PX));
    if (at < 0 || at >= (roll_ ? image_.cols : image_.rows)) return line;
    if (roll_) {
      for (int y = 0; y < image_.rows; ++y) line.push_back(image_.at<std::uint8_t>(y, at));
    } else {
      for (int x = 0; x < image_.cols; ++x) line.push_back(image_.at<std::uint8_t>(at, x));
    }
    return line;
  }

  [[nodiscard]] cv::Point2d tape_axis(const std::vector<reading::Marker>& markers) const {
    cv::Point2d axis;
    for (const auto& m : markers) {
      const cv::Point2d x = (m.corners[1] - m.corners[0]) + (m.corners[2] - m.corners[3]);
      axis += x / cv::norm(x);
    }
    return axis / cv::norm(axis);
  }

  // The page's strips in order, each with its columns in order. Faults go to `faults`.
  [[nodiscard]] std::vector<StripSeen> read(std::vector<std::string>& faults) const {
    const double cell_px = CELL_MM / MM_PER_PX;
    const std::vector<reading::Marker> markers =
        reading::detect_markers(image_, 0.8 * cell_px, 1.25 * cell_px);
    if (markers.empty()) {
      faults.push_back("no markers on the page");
      return {};
    }
    // The markers' own axes give the tape's direction: to the right on sheets, down the page on rolls.
    const cv::Point2d axis = tape_axis(markers);
    const cv::Point2d expected = roll_ ? cv::Point2d(0, 1) : cv::Point2d(1, 0);
    if (axis.dot(expected) < 0.9999) {
      faults.push_back("the tape runs along (" + mm(axis.x) + ", " + mm(axis.y) + ") on the page");
    }
    std::vector<Seen> seen;
    for (const auto& m : markers) {
      double side = 0;
      for (int k = 0; k < 4; ++k) side += cv::norm(m.corners[(k + 1) % 4] - m.corners[k]) / 4;
      seen.push_back({m.id, u_of(m.centre), v_of(m.centre), side * MM_PER_PX});
    }
    // Rows of markers across the page; two rows 20 mm apart make a strip.
    std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.v < b.v; });
    std::vector<std::vector<Seen>> rows;
    for (const Seen& s : seen) {
      if (rows.empty() || s.v - rows.back().back().v > 5) rows.emplace_back();
      rows.back().push_back(s);
    }
    std::vector<StripSeen> strips;
    for (std::size_t r = 0; r < rows.size(); r += 2) {
      if (r + 1 >= rows.size()) {
        faults.push_back("a row of markers without its partner row");
        break;
      }
      strips.push_back(read_strip(rows[r], rows[r + 1], faults));
    }
    return strips;
  }

 private:
  [[nodiscard]] StripSeen read_strip(std::vector<Seen> top, std::vector<Seen> bottom,
                                     std::vector<std::string>& faults) const {
    const auto by_u = [](const Seen& a, const Seen& b) { return a.u < b.u; };
    std::sort(top.begin(), top.end(), by_u);
    std::sort(bottom.begin(), bottom.end(), by_u);
    StripSeen strip;
    if (top.size() != bottom.size()) {
      faults.push_back("rows of " + std::to_string(top.size()) + " and " + std::to_string(bottom.size()) +
                       " markers");
      return strip;
    }
    double bottom_v = std::numeric_limits<double>::lowest();
    for (std::size_t i = 0; i < top.size(); ++i) {
      if (std::abs(top[i].u - bottom[i].u) > STEP_TOLERANCE_MM) {
        faults.push_back("markers " + std::to_string(top[i].id) + " and " + std::to_string(bottom[i].id) +
                         " of one column are " + mm(bottom[i].u - top[i].u) + " mm apart along the tape");
      }
      for (const Seen* s : {&top[i], &bottom[i]}) {
        if (std::abs(s->side - CELL_MM) > STEP_TOLERANCE_MM) {
          faults.push_back("marker " + std::to_string(s->id) + " is " + mm(s->side) + " mm wide");
        }
      }
      if (std::abs(bottom[i].v - top[i].v - (CELL_MM + GAP_MM)) > STEP_TOLERANCE_MM) {
        faults.push_back("the rows of column with " + std::to_string(top[i].id) + " are " +
                         mm(bottom[i].v - top[i].v) + " mm apart");
      }
      strip.columns.push_back({top[i].id, bottom[i].id, top[i].u, bottom[i].u, top[i].v, bottom[i].v});
      bottom_v = std::max(bottom_v, bottom[i].v);
    }
    // The cut marks below the tape: from the bottom row's centre, half a cell and the rest of the inner
    // height, the bottom border, and halfway along the marks.
    const double marks_v = bottom_v - CELL_MM / 2 + (INNER_HEIGHT_MM - GRID_TOP_MM - CELL_MM - GAP_MM) +
                           BORDER_BOTTOM_MM + CUT_MARK_GAP_MM + CUT_MARK_LENGTH_MM / 2;
    for (const double middle : dark_runs(along_line(marks_v))) strip.cut_marks.push_back(middle * MM_PER_PX);
    return strip;
  }

  const cv::Mat& image_;
  bool roll_;
};

// The distance between the scale check's end marks, read across them 1 mm beside the bar.
double scale_bar_length(const cv::Mat& image, bool roll, double page_width_mm) {
  std::vector<std::uint8_t> line;
  double skip_mm = 0;
  if (roll) {
    const int x = static_cast<int>(std::lround((page_width_mm / 2 + 1) / MM_PER_PX));
    for (int y = 0; y < image.rows; ++y) line.push_back(image.at<std::uint8_t>(y, x));
    skip_mm = ROLL_SCALE_BAR_TOP_MM - SCALE_END_MARK_MM / 2 - 0.5;  // past the caption lines above the bar
  } else {
    const int y = static_cast<int>(std::lround((SHEET_MARGIN_MM + 3 + 1) / MM_PER_PX));
    for (int x = 0; x < image.cols; ++x) line.push_back(image.at<std::uint8_t>(y, x));
  }
  std::vector<double> marks;
  for (const double middle : dark_runs(line)) {
    if (middle * MM_PER_PX > skip_mm) marks.push_back(middle * MM_PER_PX);
  }
  return marks.size() >= 2 ? marks[1] - marks[0] : 0;
}

TEST(PrintReadback, EveryColumnOnceInTapeOrderAtTheTapesScaleOnPagesOfThePapersSize) {
  if (!have_tool("pdftoppm") || !have_tool("pdfinfo")) GTEST_SKIP() << "poppler-utils is not installed";
  const TempFolder folder("print_readback");
  const DrawingSource drawings = code_page_drawings();
  for (const ReadbackCase& c : CASES) {
    SCOPED_TRACE(c.name + " on " + c.paper);
    const Paper paper = parse_paper(c.paper);
    const bool roll = paper.kind == PaperKind::roll;
    const CodeRows columns = code_rows_slice(c.book, c.first_column, c.layout.length);
    const fs::path pdf = folder.path() / "tape.pdf";
    write_tape_pdf({pdf, c.layout, columns, drawings, paper});

    for (const PageSize& size : page_sizes(pdf)) {
      EXPECT_NEAR(size.width_mm, paper.width_mm, 0.005);
      EXPECT_NEAR(size.height_mm, paper.height_mm, 0.005);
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
      EXPECT_NEAR(image.cols * MM_PER_PX, paper.width_mm, MM_PER_PX);
      EXPECT_NEAR(image.rows * MM_PER_PX, paper.height_mm, MM_PER_PX);
      const double bar = scale_bar_length(image, roll, paper.width_mm);
      if (std::abs(bar - SCALE_BAR_MM) > SCALE_TOLERANCE_MM) {
        faults.push_back("page " + std::to_string(p + 1) + ": the scale check measures " + mm(bar) + " mm");
      }
      const PageReader reader(image, roll);
      for (const StripSeen& strip : reader.read(faults)) {
        const bool tape_start = strips_read == 0;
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
        // The cut marks: 10 mm (half a pitch) before the first column's centre and after the last one's, and
        // the frame's border besides at the tape's true ends.
        if (strip.cut_marks.size() != 2) {
          faults.push_back(where + ": " + std::to_string(strip.cut_marks.size()) +
                           " cut marks below the tape");
          continue;
        }
        const bool tape_end = codes_read.size() == static_cast<std::size_t>(c.layout.length);
        const double before = cols.front().u_top - strip.cut_marks[0];
        const double after = strip.cut_marks[1] - cols.back().u_top;
        const double expected_before = COLUMN_PITCH_MM / 2 + (tape_start ? BORDER_LEFT_MM : 0);
        const double expected_after = COLUMN_PITCH_MM / 2 + (tape_end ? BORDER_RIGHT_MM : 0);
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

}  // namespace
}  // namespace tape::print
