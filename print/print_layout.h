// The print layout of a tape document: its columns, codes, ticks and labels at their true places in
// millimetres, cut into strips that fit a paper and placed on pages, with every text the print adds. Every
// strip, the first and the last included, is cut in the middle of a gap, at a multiple of 20 mm from the
// frame's inner left edge, half a pitch beyond its outer columns' centres: strips laid end to end continue
// the column pitch, across the print files of one request too, and a piece fits a tape cut in a gap. The
// frame's left and right borders are not printed, since they would move a cut.
//
// Strips hold as many whole columns as the page holds along the tape, less one where a cut would divide a
// tick's label; a document's last strip holds at least two columns when the document has two. Sheets stack
// as many strips as their height holds, rolls one per page, the last roll page only as long as what it holds.
// Pages are computed on demand, each in time independent of the tape's length, so that no tape ever needs all
// its pages at once. Pure data: a PrintPlan is immutable and safe to share between threads.
//
// Ticks and labels: a tick mark stands right of its position, so a tick on a cut line is printed by the strip
// that begins there; a tick on the document's end by the last strip, as a mark just inside the cut (unless a
// following document of the request prints it). Every label stands whole on its tick's strip: at the
// document's place, or, where that would cross the document's end, just left of its tick mark.
//
// Texts: each strip says what it is inside the tape (the tape, the stretch in the labels' metres, the strip's
// number over the whole request); each page names the document and its number; the first page tells how to
// print, check, cut and lay the strips. No text overlaps a cut mark, a code, the scale, a check or another
// text.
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

// An upright rectangle on the page.
struct Box {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  [[nodiscard]] bool overlaps(const Box& other) const {
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
  }
  [[nodiscard]] bool inside(const Box& other) const {
    return left >= other.left && right <= other.right && top >= other.top && bottom <= other.bottom;
  }
};

enum class TextAlign { left, centre };

struct TextLine {
  std::string text;  // UTF-8
  Point anchor;      // on the baseline: the text's start (left) or middle (centre)
  double font_mm = 0;
  TextAlign align = TextAlign::left;
  Point direction{1, 0};  // of the baseline on the page; the glyphs' tops point a quarter turn before it
  double width_mm = 0;    // the text's advance in the print font

  // Where its ink can lie on the page.
  [[nodiscard]] Box box() const;
};

struct TickPlacement {
  std::int64_t index = 0;  // the document's tick i
  double along_mm = 0;     // 50 i, from the frame's inner left edge
  double mark_mm = 0;      // where the mark's left edge is drawn: along_mm, or just inside the document's end
  std::int64_t label = 0;  // the number the document writes beside it
};

struct LabelPlacement {
  std::int64_t tick = 0;
  std::string text;
  double begin_mm = 0;  // along the tape, where the text is drawn
  double end_mm = 0;
  bool moved = false;  // drawn left of its tick, since the document's place would cross the document's end
};

struct Strip {
  std::int64_t number = 0;        // k of "k/N", from 1, over the whole request
  std::int64_t count = 0;         // N
  std::int64_t first_column = 0;  // the document's columns [first_column, end_column)
  std::int64_t end_column = 0;
  bool document_start = false;  // the document's first strip
  bool document_end = false;    // the document's last strip
  // Along the tape from the frame's inner left edge, where the strip is cut: 20 first_column and
  // 20 end_column.
  double begin_mm = 0;
  double end_mm = 0;
  // The tape point `along` mm from the frame's inner left edge and `across` mm below its inner top edge lies
  // at origin + (along - 20 first_column) along_axis + across across_axis on the page. Sheets: the tape runs
  // to the right; rolls: down the page, turned a quarter clockwise (its top edge to the page's right).
  Point origin;
  Point along_axis;
  Point across_axis;
  std::vector<TickPlacement> ticks;    // the tick marks this strip prints, in order
  std::vector<LabelPlacement> labels;  // the labels of those ticks
  // The stretch the strip covers in the labels' centimetres: the label value at its two cut lines.
  std::int64_t from_cm = 0;
  std::int64_t to_cm = 0;
  // What the strip is, inside the tape: "旧码带 0–20 m  0.26–0.52 m  2/77", on one line or two.
  std::vector<TextLine> text;
  std::array<Line, 4> cut_marks;  // two on each cut line, on either side of the tape: begin, begin, end, end

  [[nodiscard]] Point at(double along_mm, double across_mm) const;
  // The centre of the cell of `column` in `row` (0 top, 1 bottom).
  [[nodiscard]] Point cell_centre(std::int64_t column, int row) const;
};

struct ScaleCheck {
  double length_mm = 0;  // SCALE_BAR_MM along the tape, CROSS_BAR_MM across it
  Line bar;
  std::array<Line, 2> end_marks;
};

struct PrintPage {
  std::int64_t index = 0;  // from 0
  double width_mm = 0;
  double height_mm = 0;                    // the paper's, but a roll's last page ends after what it holds
  std::vector<Strip> strips;               // in tape order: top to bottom
  std::array<ScaleCheck, 2> scale_checks;  // along the tape, then across it
  std::vector<TextLine> texts;             // the page's line, instructions and the checks' captions
};

// What the print says of the document beyond its layout. The geometry does not depend on it.
struct PrintTitle {
  std::string tape;                    // "旧码带 0–20 m"
  std::string document;                // the document's name: "0.0_800.0_part2"
  std::int64_t strips_before = 0;      // strips of the request's documents before this one
  std::int64_t strips_in_request = 0;  // all of them; 0 for this document's own
  bool continued = false;              // a following document of the request prints the tick on their join
};

class PrintPlan {
 public:
  // Throws GeneralFailure when the layout has no column, and as print_font_face when the print font is
  // missing. REQUIRES: check_paper accepts the paper.
  PrintPlan(const DocumentLayout& layout, const Paper& paper, PrintTitle title = {});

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
  // Where strip `index` begins, for any index >= 0 as if the tape went on; the last boundary is moved by
  // strip_first_column.
  [[nodiscard]] std::int64_t periodic_start(std::int64_t index) const;
  [[nodiscard]] std::int64_t strip_first_column(std::int64_t index) const;
  [[nodiscard]] bool divides_label(std::int64_t column) const;
  [[nodiscard]] double head_mm(std::int64_t page) const;
  [[nodiscard]] double page_height(std::int64_t page) const;

  // The stages of the plan: the labels' widths (a label too wide refused), the paper's columns and
  // instructions, the cycle in which strips repeat their steps, and the strips the tape needs.
  void measure_labels();
  void fit_paper();
  void find_strip_cycle();
  void count_strips();
  // The stages of a strip after its span: where it lies on the page, its ticks and labels, its line, its cut
  // marks.
  void place_strip(Strip& strip, std::int64_t index) const;
  void add_ticks_and_labels(Strip& strip) const;
  void add_strip_line(Strip& strip) const;
  void add_cut_marks(Strip& strip) const;
  // A page's head with its texts and scale checks, on a sheet or a roll.
  void add_sheet_head(PrintPage& page, const std::string& number) const;
  void add_roll_head(PrintPage& page, const std::string& number) const;

  DocumentLayout layout_;
  Paper paper_;
  PrintTitle title_;
  std::int64_t ticks_ = 0;
  std::int64_t label_origin_cm_ = 0;  // the label at the frame's inner left edge
  double widest_label_mm_ = 0;
  std::int64_t first_columns_ = 0;  // columns the first page's strip may hold
  std::int64_t columns_ = 0;        // columns a later strip may hold
  // periodic_start: the first few starts, then a cycle of `cycle_` strips advancing `cycle_columns_`.
  std::vector<std::int64_t> starts_;
  std::int64_t cycle_from_ = 0;
  std::int64_t cycle_ = 1;
  std::int64_t cycle_columns_ = 0;
  std::int64_t strip_count_ = 0;
  std::int64_t moved_boundary_ = -1;  // the last strip's first column when moved to give it two columns
  std::int64_t strips_per_page_ = 1;
  std::vector<std::string> instructions_;  // lines, as the paper's width wraps them
  std::vector<std::string> reminder_;      // the checks' lines on later roll pages
};

// The width of a tick label's text in the print font, in mm.
[[nodiscard]] double label_width_mm(std::string_view text);

// "12.35": centimetres as metres with two decimals.
[[nodiscard]] std::string metres_text(std::int64_t centimetres);

// What the first page says, in order: print at actual size, measure both bars, cut through both marks, lay
// the strips in order butt-joined.
[[nodiscard]] const std::vector<std::string>& instruction_phrases();

}  // namespace tape::print
