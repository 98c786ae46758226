// Reading a photo of a code tape: its markers become columns, each with its offset along the tape, and the
// strip's place in the photo is fitted as a mapping from tape millimetres to image pixels, so that columns
// lost to damage between those read are counted and can be outlined. Pure functions of their arguments;
// safe to call from several threads at once.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "marker_detection.h"
#include "tape_location.h"

namespace tape::reading {

struct ImagePoint {
  double x = 0;  // pixels, a pixel's centre at whole numbers
  double y = 0;
};

// A column's outline in the image: its corners at the start and the end of the column along the tape, above
// then below: start-top, end-top, end-bottom, start-bottom (on an upright tape: clockwise from the top left).
using ColumnOutline = std::array<ImagePoint, 4>;

struct ColumnRead {
  ColumnCodes codes;      // offset from the first column read, and the two codes
  ColumnOutline outline;  // from the fitted mapping, as column_outline gives it
};

// A label of the scale read in a photo.
struct LabelRead {
  std::string text;           // the digits read
  std::int64_t value_cm = 0;  // their number
  double confidence = 0;      // the engine's, 0-100, of its least sure digit
  // Read surely enough to witness: confident, one word of two or more digits, standing where the document
  // puts its tick's label.
  bool confident = false;
  // Its tick, along the tape from the start of the column at offset 0: a multiple of 10 mm.
  std::int64_t tick_mm = 0;
  ColumnOutline box;  // where the digits stand in the photo, as a column's outline is given
};

// How a strip lies in a photo: as tape laid by hand over a floor and seen through a phone's lens, it bends
// along its length, while each stretch of a few columns lies as flat tape does. Homographies, row by row,
// from tape millimetres to image pixels (u along the tape from the start of the column at offset 0, v across
// it from the frame's inner top edge, downward: the markers of a column cover u 2.5..17.5 mm, v 5..20 and
// 25..40 mm), each fitted locally; image_point goes between them.
struct StripMapping {
  // Around the column at each offset from 0 to the last column read, each fitted through the columns
  // nearest it.
  std::vector<std::array<double, 9>> columns;
  // Where the strip goes on beyond the first and the last column read.
  std::array<double, 9> before{};
  std::array<double, 9> after{};
};

// What a photo shows of one strip of tape.
struct PhotoRead {
  // The columns whose two markers were both read, in tape order (whatever the photo's rotation), the first
  // at offset 0.
  std::vector<ColumnRead> columns;
  // Offsets between the first and the last column read whose column was not read: torn, dirty or missing.
  std::vector<std::int64_t> unread_offsets;
  // Markers read without their partner: they helped the fit but make no column.
  int lone_markers = 0;
  // Where the strip lies in the photo.
  StripMapping mapping;
  // The scale labels read, along the tape; and when none could witness, why.
  std::vector<LabelRead> labels;
  std::string labels_note;
};

// Where the tape point (u, v), in millimetres as StripMapping counts them, stands in the photo.
[[nodiscard]] ImagePoint image_point(const PhotoRead& photo, double u_mm, double v_mm);

// The outline in the photo of the column at `offset` (any offset, read or not, also beyond the columns read):
// the 20 mm of tape it covers, from halfway up the gap above its top marker to halfway down below its bottom
// one.
[[nodiscard]] ColumnOutline column_outline(const PhotoRead& photo, std::int64_t offset);

// The codes of the columns read, for locate.
[[nodiscard]] std::vector<ColumnCodes> column_codes(const PhotoRead& photo);

// The labels read surely enough to witness, for locate.
[[nodiscard]] std::vector<ScaleLabel> scale_labels(const PhotoRead& photo);

// Reads the photo `image` (8-bit grey, BGR or BGRA; any scale and rotation, perspective up to a strong
// keystone): detect_markers_any_scale, then read_markers, then its scale labels with the process's digit
// reader (read_labels). Markers the first look missed (small or blurred) are looked for again where the strip
// read puts them, also beyond the columns read; where the markers first found cannot be read as one strip,
// their longest run of neighbouring columns shows where to look.
[[nodiscard]] PhotoRead read_photo(const cv::Mat& image);

// read_markers of `markers` found in `image`, then its scale labels. Throws as read_markers does.
[[nodiscard]] PhotoRead read_photo(const cv::Mat& image, const std::vector<Marker>& markers);

// Reads markers found in a photo. Markers facing the same way are paired into columns (a top marker and the
// one a column pitch below it), and neighbouring columns into runs. The mapping starts from the longest run
// and grows run by run, nearest first, refitted after each; a run or lone marker across a gap of unread
// columns is placed only where the fit that includes it is clearly better than with it a column earlier or
// later. The column pitch comes from where the columns stand, not from the markers' size. A marker whose
// corners the fit through the others cannot explain (a smudge's or a blurred neighbour's) is left out, up to
// two, while at least six markers are left: its column then counts as unread, never as read.
// Throws ReadingRefused (in Chinese, saying what was seen) when there are no markers, when they face
// different ways, when no column has both markers read, when markers do not lie on one strip (off its rows,
// or not a whole number of columns from the others), when two markers claim one place, or when the number of
// unread columns across a gap cannot be told for sure.
[[nodiscard]] PhotoRead read_markers(const std::vector<Marker>& markers);

}  // namespace tape::reading
