#include "print_layout.h"

#include <algorithm>
#include <cmath>

#include "failures.h"
#include "print_geometry.h"
#include "tape_arithmetic.h"

namespace tape::print {

namespace {

// Whole millimetres, for exact cut arithmetic.
constexpr std::int64_t PITCH_MM = COLUMN_PITCH_WHOLE_MM;
constexpr std::int64_t TICK_MM = TICK_INTERVAL_WHOLE_MM;

constexpr std::string_view SCALE_CAPTION_SHEET =
    "请用尺测量此线段：应为 100 mm，否则请以 100%（实际大小）重新打印";
constexpr std::string_view SCALE_CAPTION_ROLL_1 = "请用尺测量下方线段：应为 100 mm，";
constexpr std::string_view SCALE_CAPTION_ROLL_2 = "否则请以 100%（实际大小）重新打印";

// Whole columns in `room_mm`; the small allowance keeps an exact fit (20 columns in 400 mm) from rounding
// away.
std::int64_t columns_in(double room_mm) {
  return static_cast<std::int64_t>(std::floor(room_mm / COLUMN_PITCH_MM + 1e-9));
}

std::int64_t ceil_div(std::int64_t a, std::int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

Point plus(Point p, Point axis, double by) { return Point{p.x + axis.x * by, p.y + axis.y * by}; }

// Where a label's text lies along the tape: it starts 3 px right of its tick, moved right by 45 % of its
// width.
struct LabelExtent {
  double begin_mm;
  double end_mm;
};

LabelExtent label_extent(std::int64_t tick, std::string_view text) {
  const double width = label_width_mm(text);
  const double begin = static_cast<double>(tick * TICK_MM) + LABEL_SHIFT_MM + LABEL_WIDTH_SHIFT * width;
  return {begin, begin + width};
}

}  // namespace

double label_width_mm(std::string_view text) {
  double em = 0;
  for (const char c : text) em += c == '-' ? HYPHEN_ADVANCE_EM : DIGIT_ADVANCE_EM;
  return em * LABEL_FONT_MM;
}

std::string metres_text(std::int64_t centimetres) {
  const bool negative = centimetres < 0;
  // Unsigned, so that the most negative value has a magnitude too.
  const std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(centimetres)
                                           : static_cast<std::uint64_t>(centimetres);
  const std::uint64_t hundredths = magnitude % 100;
  std::string text = negative ? "-" : "";
  text += std::to_string(magnitude / 100);
  text += '.';
  text += static_cast<char>('0' + hundredths / 10);
  text += static_cast<char>('0' + hundredths % 10);
  return text;
}

Point Strip::at(double along_mm, double across_mm) const {
  return plus(plus(origin, along_axis, along_mm - static_cast<double>(first_column * PITCH_MM)), across_axis,
              across_mm);
}

Point Strip::cell_centre(std::int64_t column, int row) const {
  return at(static_cast<double>(column * PITCH_MM) + GRID_LEFT_MM + CELL_MM / 2,
            GRID_TOP_MM + CELL_MM / 2 + row * (CELL_MM + GAP_MM));
}

PrintPlan::PrintPlan(const DocumentLayout& layout, const Paper& paper) : layout_(layout), paper_(paper) {
  if (layout_.length < 1) throw GeneralFailure("码带没有可打印的列");
  ticks_ = layout_.last_tick + 1;
  label_origin_cm_ = tick_label(layout_, 0);

  room_mm_ = paper_.kind == PaperKind::sheet ? paper_.width_mm - 2 * SHEET_MARGIN_MM
                                             : paper_.height_mm - ROLL_HEAD_MM - ROLL_EDGE_MM;
  strips_per_page_ =
      paper_.kind == PaperKind::sheet
          ? static_cast<std::int64_t>(
                std::floor((paper_.height_mm - 2 * SHEET_MARGIN_MM - SHEET_SCALE_BAND_MM + STRIP_SPACING_MM) /
                           (2 * STRIP_BAND_MM + TAPE_HEIGHT_MM + STRIP_SPACING_MM)))
          : 1;

  // Labels grow with the tick, so the widest has the most characters of the first and the last.
  const double widest = std::max(label_width_mm(std::to_string(tick_label(layout_, 0))),
                                 label_width_mm(std::to_string(tick_label(layout_, ticks_ - 1))));
  label_reach_mm_ = LABEL_SHIFT_MM + (1 + LABEL_WIDTH_SHIFT) * widest;

  // How far the last strip reaches past the frame's inner right edge: its border, and the labels that the
  // document lets run past the frame, as far as a strip of one column leaves room for.
  const auto width_mm = static_cast<double>(layout_.length * PITCH_MM);
  double reach = BORDER_RIGHT_MM;
  for (std::int64_t tick = ticks_ - 1;
       tick >= 0 && static_cast<double>(tick * TICK_MM) + label_reach_mm_ > width_mm; --tick) {
    const LabelExtent extent = label_extent(tick, std::to_string(tick_label(layout_, tick)));
    reach = std::max(reach, extent.end_mm - width_mm);
  }
  end_reach_mm_ = std::min(reach, room_mm_ - COLUMN_PITCH_MM - BORDER_LEFT_MM);

  first_columns_ = columns_in(room_mm_ - BORDER_LEFT_MM);
  columns_ = columns_in(room_mm_);
  const std::int64_t last_room = columns_in(room_mm_ - end_reach_mm_);
  const std::int64_t single_room = columns_in(room_mm_ - BORDER_LEFT_MM - end_reach_mm_);

  // Full strips from the start; the remainder goes to the last one. When the remainder does not fit beside
  // what the tape's end needs, its last column becomes a strip of its own (the end of a tape is often short
  // anyway).
  const std::int64_t full =
      layout_.length <= first_columns_ ? 1 : 1 + ceil_div(layout_.length - first_columns_, columns_);
  const std::int64_t last_first = full == 1 ? 0 : first_columns_ + (full - 2) * columns_;
  const std::int64_t remainder = layout_.length - last_first;
  if (remainder <= (full == 1 ? single_room : last_room)) {
    strip_count_ = full;
  } else {
    strip_count_ = full + 1;
    split_last_ = true;
  }
}

std::int64_t PrintPlan::page_count() const { return ceil_div(strip_count_, strips_per_page_); }

std::int64_t PrintPlan::strip_first_column(std::int64_t index) const {
  if (index == 0) return 0;
  if (split_last_ && index == strip_count_ - 1) return layout_.length - 1;
  return first_columns_ + (index - 1) * columns_;
}

Strip PrintPlan::strip(std::int64_t index) const {
  Strip strip;
  strip.number = index + 1;
  strip.count = strip_count_;
  strip.first_column = strip_first_column(index);
  strip.end_column = index + 1 == strip_count_ ? layout_.length : strip_first_column(index + 1);
  strip.tape_start = index == 0;
  strip.tape_end = index + 1 == strip_count_;
  const std::int64_t begin_cut = strip.first_column * PITCH_MM;
  const std::int64_t end_cut = strip.end_column * PITCH_MM;
  strip.begin_mm = strip.tape_start ? -BORDER_LEFT_MM : static_cast<double>(begin_cut);
  strip.end_mm =
      strip.tape_end ? static_cast<double>(end_cut) + BORDER_RIGHT_MM : static_cast<double>(end_cut);
  strip.clip_begin_mm = strip.begin_mm;
  strip.clip_end_mm = strip.tape_end ? static_cast<double>(end_cut) + end_reach_mm_ : strip.end_mm;

  const double start_offset =
      static_cast<double>(begin_cut) - strip.begin_mm;  // the left border, at the start
  if (paper_.kind == PaperKind::sheet) {
    const std::int64_t slot = index % strips_per_page_;
    const double outer_top =
        SHEET_MARGIN_MM + SHEET_SCALE_BAND_MM +
        static_cast<double>(slot) * (2 * STRIP_BAND_MM + TAPE_HEIGHT_MM + STRIP_SPACING_MM) + STRIP_BAND_MM;
    strip.origin = Point{SHEET_MARGIN_MM + start_offset, outer_top + BORDER_TOP_MM};
    strip.along_axis = Point{1, 0};
    strip.across_axis = Point{0, 1};
  } else {
    // Centred across the roll: the outer top edge (across -BORDER_TOP_MM) to the right of the outer bottom
    // edge.
    strip.origin = Point{paper_.width_mm / 2 + (INNER_HEIGHT_MM + BORDER_BOTTOM_MM - BORDER_TOP_MM) / 2,
                         ROLL_HEAD_MM + start_offset};
    strip.along_axis = Point{0, 1};
    strip.across_axis = Point{-1, 0};
  }

  // Tick marks: those from this strip's begin cut up to (not on) its end cut, and at the true end the one on
  // the frame's inner right edge.
  const std::int64_t first_tick = ceil_div(begin_cut, TICK_MM);
  const std::int64_t end_tick =
      std::min(ticks_, strip.tape_end ? floor_div(end_cut, TICK_MM) + 1 : ceil_div(end_cut, TICK_MM));
  for (std::int64_t tick = first_tick; tick < end_tick; ++tick) {
    strip.ticks.push_back({tick, static_cast<double>(tick * TICK_MM), tick_label(layout_, tick)});
  }

  // Labels: any whose text reaches into the strip.
  const std::int64_t first_label = std::max<std::int64_t>(
      0, static_cast<std::int64_t>(std::floor((strip.clip_begin_mm - label_reach_mm_) / TICK_INTERVAL_MM)));
  const std::int64_t last_label =
      std::min(ticks_ - 1, static_cast<std::int64_t>(std::floor(strip.clip_end_mm / TICK_INTERVAL_MM)));
  for (std::int64_t tick = first_label; tick <= last_label; ++tick) {
    std::string text = std::to_string(tick_label(layout_, tick));
    const LabelExtent extent = label_extent(tick, text);
    if (extent.end_mm <= strip.clip_begin_mm || extent.begin_mm >= strip.clip_end_mm) continue;
    const bool whole = extent.begin_mm >= strip.clip_begin_mm && extent.end_mm <= strip.clip_end_mm;
    strip.labels.push_back({tick, std::move(text), extent.begin_mm, extent.end_mm, whole});
  }

  strip.from_cm = label_origin_cm_ + 2 * strip.first_column;
  strip.to_cm = label_origin_cm_ + 2 * strip.end_column;
  std::string caption = metres_text(strip.from_cm) + " – " + metres_text(strip.to_cm) + " m   " +
                        std::to_string(strip.number) + "/" + std::to_string(strip.count);

  // Cut marks on each cut line, continuing it beyond the tape's outer edges.
  const double outer_top = -BORDER_TOP_MM;
  const double outer_bottom = INNER_HEIGHT_MM + BORDER_BOTTOM_MM;
  std::size_t mark = 0;
  for (const double cut : {strip.begin_mm, strip.end_mm}) {
    strip.cut_marks[mark++] = Line{strip.at(cut, outer_top - CUT_MARK_GAP_MM),
                                   strip.at(cut, outer_top - CUT_MARK_GAP_MM - CUT_MARK_LENGTH_MM)};
    strip.cut_marks[mark++] = Line{strip.at(cut, outer_bottom + CUT_MARK_GAP_MM),
                                   strip.at(cut, outer_bottom + CUT_MARK_GAP_MM + CUT_MARK_LENGTH_MM)};
  }

  if (paper_.kind == PaperKind::sheet) {
    // Above the tape's top edge, beside the begin cut marks.
    const Point corner = strip.at(strip.begin_mm, outer_top);
    strip.caption =
        TextLine{std::move(caption), Point{corner.x + 2, corner.y - 1.3}, CAPTION_FONT_MM, TextAlign::left};
  } else {
    strip.caption = TextLine{std::move(caption), Point{paper_.width_mm / 2, ROLL_CAPTION_BASELINE_MM},
                             CAPTION_FONT_MM, TextAlign::centre};
  }
  return strip;
}

PrintPage PrintPlan::page(std::int64_t index) const {
  PrintPage page;
  page.index = index;
  page.width_mm = paper_.width_mm;
  page.height_mm = paper_.height_mm;
  const std::int64_t first = index * strips_per_page_;
  const std::int64_t end = std::min(strip_count_, first + strips_per_page_);
  for (std::int64_t s = first; s < end; ++s) page.strips.push_back(strip(s));

  ScaleCheck& check = page.scale_check;
  const double half_mark = SCALE_END_MARK_MM / 2;
  if (paper_.kind == PaperKind::sheet) {
    const double x = SHEET_MARGIN_MM;
    const double y = SHEET_MARGIN_MM + 3;
    check.bar = Line{{x, y}, {x + SCALE_BAR_MM, y}};
    check.end_marks = {Line{{x, y - half_mark}, {x, y + half_mark}},
                       Line{{x + SCALE_BAR_MM, y - half_mark}, {x + SCALE_BAR_MM, y + half_mark}}};
    check.caption.push_back(TextLine{std::string(SCALE_CAPTION_SHEET), Point{x + SCALE_BAR_MM + 4, y + 1},
                                     CAPTION_FONT_MM, TextAlign::left});
  } else {
    const double x = paper_.width_mm / 2;
    const double y = ROLL_SCALE_BAR_TOP_MM;
    check.bar = Line{{x, y}, {x, y + SCALE_BAR_MM}};
    check.end_marks = {Line{{x - half_mark, y}, {x + half_mark, y}},
                       Line{{x - half_mark, y + SCALE_BAR_MM}, {x + half_mark, y + SCALE_BAR_MM}}};
    const double first_baseline = ROLL_EDGE_MM + ROLL_SCALE_FONT_MM;
    check.caption.push_back(TextLine{std::string(SCALE_CAPTION_ROLL_1), Point{x, first_baseline},
                                     ROLL_SCALE_FONT_MM, TextAlign::centre});
    check.caption.push_back(TextLine{std::string(SCALE_CAPTION_ROLL_2),
                                     Point{x, first_baseline + ROLL_SCALE_LINE_PITCH_MM}, ROLL_SCALE_FONT_MM,
                                     TextAlign::centre});
  }
  return page;
}

}  // namespace tape::print
