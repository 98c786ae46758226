// The print layout of a tape document: its columns, codes, ticks and labels at their true places in
// millimetres, cut into strips that fit a paper and placed on pages. Strips hold whole columns and are cut in
// the middle of the gap between two columns, at a multiple of 20 mm from the frame's inner left edge, so that
// strips laid end to end continue the column pitch exactly. Every strip holds as many columns as the page
// holds along the tape (beside the thick border on the first); the last holds the rest, and when that leaves
// no room for the thin border and the labels the document runs past the frame's end, the last column becomes
// a strip of its own. Sheets stack as many strips as their height holds, rolls one per page. Pages are
// computed on demand, each in time independent of the tape's length, so that no tape ever needs all its pages
// at once. Pure data: a PrintPlan is immutable and safe to share between threads.
//
// Ticks and labels on cut lines: a tick mark stands right of its position, so a tick exactly on a cut line is
// printed by the strip that begins there, and a tick on the tape's true end by the last strip. Every tick
// mark is printed once. A label that crosses a cut line is printed in parts, each strip printing what lies on
// its side of the line, so that the strips laid end to end show it whole at its place; a label reaching past
// the tape's true end is printed beyond the frame as in the document, as far as the page allows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "paper.h"
#include "tape_document.h"

namespace tape::print {

// Millimetres on the page from its top-left corner, y downward.
struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Line {
  Point from;
  Point to;
};

enum class TextAlign { left, centre };

struct TextLine {
  std::string text;  // UTF-8
  Point anchor;      // on the baseline: the text's start (left) or middle (centre)
  double font_mm = 0;
  TextAlign align = TextAlign::left;
};

struct TickPlacement {
  std::int64_t index = 0;  // the document's tick i
  double along_mm = 0;     // 50 i, from the frame's inner left edge
  std::int64_t label = 0;  // the number the document writes beside it
};

struct LabelPlacement {
  std::int64_t tick = 0;
  std::string text;
  double begin_mm = 0;  // along the tape, where the text begins and ends
  double end_mm = 0;
  bool whole = true;  // false: the strip shows only its part between clip_begin_mm and clip_end_mm
};

struct Strip {
  std::int64_t number = 0;        // k of "k/N", from 1, in tape order
  std::int64_t count = 0;         // N
  std::int64_t first_column = 0;  // the document's columns [first_column, end_column)
  std::int64_t end_column = 0;
  bool tape_start = false;  // holds the tape's true start, with the frame's thick left border
  bool tape_end = false;    // holds the tape's true end, with the frame's thin right border
  // Along the tape from the frame's inner left edge: where the strip is cut (20 first_column and 20
  // end_column, or the frame's outer edge at a true end), and what of the tape it prints (labels beyond the
  // frame's end included).
  double begin_mm = 0;
  double end_mm = 0;
  double clip_begin_mm = 0;
  double clip_end_mm = 0;
  // The tape point `along` mm from the frame's inner left edge and `across` mm below its inner top edge lies
  // at origin + (along - 20 first_column) along_axis + across across_axis on the page. Sheets: the tape runs
  // to the right; rolls: down the page, turned a quarter clockwise (its top edge to the page's right).
  Point origin;
  Point along_axis;
  Point across_axis;
  std::vector<TickPlacement> ticks;    // the tick marks this strip prints, in order
  std::vector<LabelPlacement> labels;  // every label any part of which this strip prints, in order
  // The stretch the strip covers in the labels' centimetres: the label value at its two cut lines (at a true
  // end, at the frame's inner edge).
  std::int64_t from_cm = 0;
  std::int64_t to_cm = 0;
  TextLine caption;               // "12.35 – 14.95 m   3/40", beside the strip outside the tape
  std::array<Line, 4> cut_marks;  // two on each cut line, on either side of the tape: begin, begin, end, end

  [[nodiscard]] Point at(double along_mm, double across_mm) const;
  // The centre of the cell of `column` in `row` (0 top, 1 bottom).
  [[nodiscard]] Point cell_centre(std::int64_t column, int row) const;
};

struct ScaleCheck {
  Line bar;  // SCALE_BAR_MM long, along the direction the tape runs on the page
  std::array<Line, 2> end_marks;
  std::vector<TextLine> caption;  // asks to measure it and to print again at 100 % if it is not 100 mm
};

struct PrintPage {
  std::int64_t index = 0;  // from 0
  double width_mm = 0;
  double height_mm = 0;
  std::vector<Strip> strips;  // in tape order: top to bottom
  ScaleCheck scale_check;
};

class PrintPlan {
 public:
  // Throws GeneralFailure when the layout has no column. REQUIRES: check_paper accepts the paper.
  PrintPlan(const DocumentLayout& layout, const Paper& paper);

  [[nodiscard]] const DocumentLayout& layout() const { return layout_; }
  [[nodiscard]] const Paper& paper() const { return paper_; }
  [[nodiscard]] std::int64_t page_count() const;
  [[nodiscard]] std::int64_t strip_count() const { return strip_count_; }
  [[nodiscard]] std::int64_t strips_per_page() const { return strips_per_page_; }

  // REQUIRES: 0 <= index < page_count().
  [[nodiscard]] PrintPage page(std::int64_t index) const;
  // REQUIRES: 0 <= index < strip_count(). The strip as page(index / strips_per_page()) holds it.
  [[nodiscard]] Strip strip(std::int64_t index) const;

 private:
  [[nodiscard]] std::int64_t strip_first_column(std::int64_t index) const;

  DocumentLayout layout_;
  Paper paper_;
  std::int64_t ticks_ = 0;
  std::int64_t label_origin_cm_ = 0;  // the label at the frame's inner left edge
  double label_reach_mm_ = 0;         // from a tick to the end of the widest label
  double end_reach_mm_ = 0;           // printed beyond the frame's inner right edge on the last strip
  double room_mm_ = 0;                // along the page for one strip
  std::int64_t first_columns_ = 0;    // columns of the first strip, unless it is also the last
  std::int64_t columns_ = 0;          // columns of a strip neither first nor last
  std::int64_t strip_count_ = 0;
  bool split_last_ = false;  // the last column is a strip of its own
  std::int64_t strips_per_page_ = 1;
};

// The width of a tick label's text in the print font, in mm.
[[nodiscard]] double label_width_mm(std::string_view text);

// "12.35": centimetres as metres with two decimals.
[[nodiscard]] std::string metres_text(std::int64_t centimetres);

}  // namespace tape::print
