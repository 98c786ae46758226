// Reading a code tape back from an image: find its DICT_6X6_1000 markers, group them into columns of a top
// and a bottom marker, and place a run of columns in a code book. Pure functions of their arguments; safe to
// call from several threads at once.
#pragma once

#include <array>
#include <cstdint>
#include <opencv2/core.hpp>
#include <stdexcept>
#include <vector>

#include "tape_arithmetic.h"

namespace tape::reading {

// An image that cannot be read as one run of tape columns, or columns that do not fit the code book. The
// message says what was seen.
class ReadingFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Marker {
  int id = -1;  // the code number: a page's marker id is its code number
  // In the image's pixel coordinates (a pixel's centre at whole numbers): the marker's own top-left,
  // top-right, bottom-right and bottom-left corners, and their mean.
  std::array<cv::Point2d, 4> corners;
  cv::Point2d centre;
};

// The markers of `image` (8-bit grey or BGR) whose side lies between min_side and max_side pixels, corners
// refined to sub-pixel accuracy. Markers touching the image's edge are not reported.
// REQUIRES: 0 < min_side < max_side.
[[nodiscard]] std::vector<Marker> detect_markers(const cv::Mat& image, double min_side, double max_side);

// For images of unknown scale: detect_markers on the image and on copies halved again and again (the
// detector's threshold windows suit markers of a few dozen pixels), keeping the level that finds the most
// markers. Corners are given in the coordinates of `image`.
[[nodiscard]] std::vector<Marker> detect_markers_any_scale(const cv::Mat& image);

struct ColumnRead {
  std::int64_t offset = 0;  // columns to the right of the left-most column read, along the tape
  int top = 0;              // code number of the top marker
  int bottom = 0;           // code number of the bottom marker
};

// The columns whose top and bottom markers were both found, in tape order (left to right as the tape is
// printed, whatever the image's rotation), the first at offset 0. The tape's direction comes from the
// markers' own axes and its scale from their size (a 1.5 cm marker in a 2 cm column); a marker without its
// partner is left out. Throws ReadingFailure when there are no markers, or they do not lie along one strip at
// the column pitch.
[[nodiscard]] std::vector<ColumnRead> group_columns(const std::vector<Marker>& markers);

struct Location {
  std::int64_t first_column = 0;    // column index of the column at offset 0
  std::int64_t columns_agreed = 0;  // columns read that match the code book there (all of them)
};

// The one place in `book` where every column read shows its codes. Throws ReadingFailure when no two read
// columns are neighbours (a single column's pair of codes repeats along a tape), when no place matches every
// column, or when more than one place does. REQUIRES: columns as group_columns returns them.
[[nodiscard]] Location locate(const std::vector<ColumnRead>& columns, const CodeRows& book);

}  // namespace tape::reading
