// The tape's one geometry: its sizes in millimetres and the CSS scale at which the tape document draws them.
// The document's pixels, the print layout, the code pages' scale table and the column arithmetic all derive
// from here. Constants only.
#pragma once

#include <cstdint>
#include <string_view>

namespace tape {

// Along the tape: one column of two codes every 2 cm, a tick every 5 cm labelled in centimetres.
inline constexpr std::int64_t COLUMN_CM = 2;
inline constexpr std::int64_t TICK_CM = 5;
inline constexpr std::int64_t MM_PER_CM = 10;
inline constexpr std::int64_t COLUMN_PITCH_WHOLE_MM = COLUMN_CM * MM_PER_CM;
inline constexpr std::int64_t TICK_INTERVAL_WHOLE_MM = TICK_CM * MM_PER_CM;
inline constexpr double COLUMN_PITCH_MM = COLUMN_PITCH_WHOLE_MM;
inline constexpr double TICK_INTERVAL_MM = TICK_INTERVAL_WHOLE_MM;

// A code's square cell and the gap around it; the grid stands half a gap in from the frame's inner left edge
// and a whole gap below its inner top edge, so that each column's cell is centred in its 2 cm.
inline constexpr double CELL_MM = 15;
inline constexpr double GAP_MM = COLUMN_PITCH_MM - CELL_MM;
inline constexpr double GRID_LEFT_MM = GAP_MM / 2;
inline constexpr double GRID_TOP_MM = GAP_MM;
// The distance between the centres of a column's two cells.
inline constexpr double ROW_PITCH_MM = CELL_MM + GAP_MM;

// Units that pages and images are measured in: the inch, the PDF's point and the CSS pixel.
inline constexpr double MM_PER_INCH = 25.4;
inline constexpr double POINTS_PER_INCH = 72;
inline constexpr double CSS_PX_PER_INCH = 96;
inline constexpr double MM_PER_POINT = MM_PER_INCH / POINTS_PER_INCH;

// The document's scale: CSS pixels per millimetre of tape.
inline constexpr double PX_PER_MM = 3.7825059101654844;
[[nodiscard]] constexpr double px_of_mm(double mm) { return mm * PX_PER_MM; }
[[nodiscard]] constexpr double mm_of_px(double px) { return px / PX_PER_MM; }

// What the document states in pixels: its frame's inner height and borders, the tick marks and their labels.
inline constexpr double FRAME_INNER_HEIGHT_PX = 169.4167;
inline constexpr double BORDER_TOP_PX = 2;
inline constexpr double BORDER_RIGHT_PX = 2;
inline constexpr double BORDER_LEFT_PX = 6;
inline constexpr double BORDER_BOTTOM_PX = 6;
inline constexpr double TICK_WIDTH_PX = 2;
inline constexpr double TICK_HEIGHT_PX = 10;
inline constexpr double LABEL_FONT_PX = 12;
// A label starts 3 px right of its tick and is moved right by 45 % of its own width, its box's bottom 1 px
// below the frame's inner bottom edge.
inline constexpr double LABEL_SHIFT_PX = 3;
inline constexpr double LABEL_WIDTH_SHIFT = 0.45;
inline constexpr double LABEL_BOTTOM_PX = -1;

// The millimetre sizes in the document's pixels, as the exact doubles the document computes with: a frame's
// width is summed from them and written to its last digit, so they are the format's own numbers. Each agrees
// with its size above to within rounding (checked below).
inline constexpr double CELL_PX = 56.73758865248227;
inline constexpr double GAP_PX = 18.91252955082742;
inline constexpr double COLUMN_PITCH_PX = 75.65011820330969;
inline constexpr double TICK_INTERVAL_PX = 189.1252955082742;
inline constexpr double GRID_LEFT_PX = 9.456264775413712;
inline constexpr double GRID_TOP_PX = 18.91252955082742;

// A code page draws its cell 320 units wide, 40 units a module of the marker (6 x 6 bits and a border).
inline constexpr double PAGE_UNITS_PER_CELL = 320;
inline constexpr double PAGE_UNIT_PX = CELL_PX * 40 / PAGE_UNITS_PER_CELL;

namespace geometry_detail {

[[nodiscard]] constexpr double magnitude(double x) { return x < 0 ? -x : x; }

// Whether a stated number is the derived one up to the rounding of 16 significant digits.
[[nodiscard]] constexpr bool agrees(double stated, double derived) {
  return magnitude(stated - derived) <= 1e-13 * magnitude(derived);
}

// The decimal number at the start of `text` ("-1", "56.73758865248227px"), for checks at compile time; close
// to, not always exactly, the nearest double.
[[nodiscard]] constexpr double leading_number(std::string_view text) {
  bool negative = false;
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  double value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  if (i < text.size() && text[i] == '.') {
    double scale = 1;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      scale /= 10;
      value += (text[i] - '0') * scale;
    }
  }
  return negative ? -value : value;
}

// The number that follows the first `marker` in `text`. REQUIRES: marker occurs in text.
[[nodiscard]] constexpr double number_after(std::string_view text, std::string_view marker) {
  return leading_number(text.substr(text.find(marker) + marker.size()));
}

}  // namespace geometry_detail

static_assert(geometry_detail::agrees(CELL_PX, px_of_mm(CELL_MM)));
static_assert(geometry_detail::agrees(GAP_PX, px_of_mm(GAP_MM)));
static_assert(geometry_detail::agrees(COLUMN_PITCH_PX, px_of_mm(COLUMN_PITCH_MM)));
static_assert(COLUMN_PITCH_PX == CELL_PX + GAP_PX);
static_assert(geometry_detail::agrees(TICK_INTERVAL_PX, px_of_mm(TICK_INTERVAL_MM)));
static_assert(geometry_detail::agrees(GRID_LEFT_PX, px_of_mm(GRID_LEFT_MM)));
static_assert(geometry_detail::agrees(GRID_TOP_PX, px_of_mm(GRID_TOP_MM)));

}  // namespace tape
