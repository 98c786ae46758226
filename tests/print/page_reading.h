// Test support: reading the strips of a printed page from its raster, as the read-back of print files reads
// them: the markers found by the ArUco detector, paired into columns and strips, each with where it stands in
// mm along and across the tape, and the cut marks below each strip; and the length of a scale check. A page
// printed with a correction is read with the scales it was printed at.
#pragma once

#include <cmath>
#include <cstdint>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "marker_detection.h"
#include "print_geometry.h"
#include "print_layout.h"

namespace tape::print_testing {

using namespace print;

// One column to the next, a marker's side, the rows' distance: what a read strip may be off by.
inline constexpr double STEP_TOLERANCE_MM = 0.1;

// "20.0012": millimetres with four decimals, for the faults.
[[nodiscard]] std::string mm(double value);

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

// Dark runs along a line of pixels: their centres of darkness, in pixels from the line's start, the grey
// pixels at their edges weighed by how dark they are.
[[nodiscard]] std::vector<double> dark_runs(const std::vector<std::uint8_t>& line);

// The strips of a page's image at `dpi` (8-bit grey): sheets run along x, rolls down the page with their top
// edge to the right. `along` and `across` are the scales the page was printed at.
class PageReader {
 public:
  PageReader(const cv::Mat& image, bool roll, int dpi = 400, double along = 1, double across = 1)
      : image_(image), roll_(roll), mm_per_px_(25.4 / dpi), along_(along), across_(across) {}

  // u and v of a pixel position, and back: sheets run along x; rolls down the page, their top edge to the
  // right.
  [[nodiscard]] double u_of(cv::Point2d p) const { return (roll_ ? p.y : p.x) * mm_per_px_; }
  [[nodiscard]] double v_of(cv::Point2d p) const { return (roll_ ? -p.x : p.y) * mm_per_px_; }

  // The line of pixels at across position v, along the whole page.
  // The line of pixels at across position v, along the whole page; empty when it lies off the page.
  [[nodiscard]] std::vector<std::uint8_t> along_line(double v) const {
    std::vector<std::uint8_t> line;
    const auto at = static_cast<int>(std::lround((roll_ ? -v : v) / mm_per_px_));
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
    const double cell_px = CELL_MM / mm_per_px_;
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
      seen.push_back({m.id, u_of(m.centre), v_of(m.centre), side * mm_per_px_});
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
        if (std::abs(s->side - CELL_MM * (along_ + across_) / 2) > STEP_TOLERANCE_MM) {
          faults.push_back("marker " + std::to_string(s->id) + " is " + mm(s->side) + " mm wide");
        }
      }
      if (std::abs(bottom[i].v - top[i].v - (CELL_MM + GAP_MM) * across_) > STEP_TOLERANCE_MM) {
        faults.push_back("the rows of column with " + std::to_string(top[i].id) + " are " +
                         mm(bottom[i].v - top[i].v) + " mm apart");
      }
      strip.columns.push_back({top[i].id, bottom[i].id, top[i].u, bottom[i].u, top[i].v, bottom[i].v});
      bottom_v = std::max(bottom_v, bottom[i].v);
    }
    // The cut marks below the tape: from the bottom row's centre, half a cell and the rest of the inner
    // height, the bottom border, and halfway along the marks.
    const double marks_v =
        bottom_v +
        across_ * (-CELL_MM / 2 + (INNER_HEIGHT_MM - GRID_TOP_MM - CELL_MM - GAP_MM) + BORDER_BOTTOM_MM +
                   (roll_ ? ROLL_CUT_MARK_GAP_MM + ROLL_CUT_MARK_LENGTH_MM / 2
                          : CUT_MARK_GAP_MM + CUT_MARK_LENGTH_MM / 2));
    for (const double middle : dark_runs(along_line(marks_v))) strip.cut_marks.push_back(middle * mm_per_px_);
    return strip;
  }

  const cv::Mat& image_;
  bool roll_;
  double mm_per_px_;
  double along_;
  double across_;
};

// The distance between a scale check's end marks on an image at `dpi`, read along a line just beside its bar,
// on the side its end marks reach (close, to pass no cut mark), from just before its start to just after its
// end.
[[nodiscard]] double bar_length(const cv::Mat& image, const ScaleCheck& check, int dpi = 400);

}  // namespace tape::print_testing
