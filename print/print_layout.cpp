#include "print_layout.h"

#include <algorithm>
#include <cmath>

#include "failures.h"
#include "print_font.h"
#include "print_geometry.h"
#include "print_text.h"
#include "tape_arithmetic.h"

namespace tape::print {

namespace {

// Whole millimetres, for exact cut arithmetic.
constexpr std::int64_t PITCH_MM = COLUMN_PITCH_WHOLE_MM;
constexpr std::int64_t TICK_MM = TICK_INTERVAL_WHOLE_MM;
// Ticks repeat their places among the columns every 100 mm: even ticks on a column edge (columns 0 mod 5),
// odd ones on a column's centre (columns 2 mod 5).
constexpr std::int64_t TICK_PERIOD_COLUMNS = 2 * TICK_MM / PITCH_MM;

std::int64_t ceil_div(std::int64_t a, std::int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
std::int64_t residue(std::int64_t a, std::int64_t b) { return ((a % b) + b) % b; }

// Whole columns in `room_mm`; the small allowance keeps an exact fit (20 columns in 400 mm) from rounding
// away.
std::int64_t columns_in(double room_mm) {
  return static_cast<std::int64_t>(std::floor(room_mm / COLUMN_PITCH_MM + 1e-9));
}

Point plus(Point p, Point axis, double by) { return Point{p.x + axis.x * by, p.y + axis.y * by}; }

double text_width(std::string_view text, double font_mm) { return print_font_advance_em(text) * font_mm; }

// A line of `font_mm` whose advance is measured.
TextLine measured(std::string text, Point anchor, double font_mm, TextAlign align, Point direction = {1, 0}) {
  const double width = text_width(text, font_mm);
  return TextLine{std::move(text), anchor, font_mm, align, direction, width};
}

// The largest size up to `font_mm` at which `text` fits `width_mm`.
double fitting_font(std::string_view text, double font_mm, double width_mm) {
  const double em = print_font_advance_em(text);
  return em * font_mm <= width_mm ? font_mm : width_mm / em;
}

// Phrases joined with `separator` into lines no wider than `width_mm` at `font_mm`, a phrase alone on a line
// when it is wider.
std::vector<std::string> wrapped(const std::vector<std::string>& phrases, std::string_view separator,
                                 double font_mm, double width_mm) {
  std::vector<std::string> lines;
  for (const std::string& phrase : phrases) {
    if (!lines.empty() && text_width(lines.back() + std::string(separator) + phrase, font_mm) <= width_mm) {
      lines.back() += std::string(separator) + phrase;
    } else {
      lines.push_back(phrase);
    }
  }
  return lines;
}

// Where a label's text lies along the tape at the document's place: it starts 3 px right of its tick, moved
// right by 45 % of its width.
struct LabelExtent {
  double begin_mm;
  double end_mm;
};

LabelExtent label_extent(std::int64_t tick, std::string_view text) {
  const double width = label_width_mm(text);
  const double begin = static_cast<double>(tick * TICK_MM) + LABEL_SHIFT_MM + LABEL_WIDTH_SHIFT * width;
  return {begin, begin + width};
}

// The pieces of a strip's line, each with whether it follows the one before without a gap.
struct StripPiece {
  std::string text;
  double em;
  bool glued;
};

// The strip's pieces on at most two lines no wider than `length_mm`: at the usual size when they fit,
// smaller down to the least size, and below it only when even two lines need it.
std::pair<std::vector<std::string>, double> strip_lines(const std::vector<StripPiece>& pieces,
                                                        double length_mm) {
  const double separator_em = print_font_advance_em(STRIP_SEPARATOR);
  const auto wrap = [&](double font_mm) {
    std::vector<std::pair<std::string, double>> lines;  // text, em
    for (const StripPiece& piece : pieces) {
      if (!lines.empty()) {
        const double joined = lines.back().second + (piece.glued ? 0 : separator_em) + piece.em;
        if (joined * font_mm <= length_mm) {
          lines.back().first += (piece.glued ? "" : std::string(STRIP_SEPARATOR)) + piece.text;
          lines.back().second = joined;
          continue;
        }
      }
      lines.push_back({piece.text, piece.em});
    }
    return lines;
  };
  for (double font = STRIP_TEXT_FONT_MM; font >= STRIP_TEXT_MIN_FONT_MM - 1e-9; font -= 0.1) {
    const auto lines = wrap(font);
    bool fits = lines.size() <= 2;
    for (const auto& line : lines) fits = fits && line.second * font <= length_mm;
    if (fits) {
      std::vector<std::string> texts;
      for (const auto& line : lines) texts.push_back(line.first);
      return {texts, font};
    }
  }
  // Two lines: the tape's name, then the rest, small enough for both.
  std::vector<std::pair<std::string, double>> lines(2);
  for (const StripPiece& piece : pieces) {
    auto& line = lines[&piece == &pieces.front() || piece.glued ? 0 : 1];
    if (!line.first.empty()) {
      line.first += piece.glued ? "" : std::string(STRIP_SEPARATOR);
      line.second += piece.glued ? 0 : separator_em;
    }
    line.first += piece.text;
    line.second += piece.em;
  }
  double font = STRIP_TEXT_MIN_FONT_MM;
  for (const auto& line : lines) font = std::min(font, length_mm / line.second);
  return {{lines[0].first, lines[1].first}, font};
}

// A baseline that centres the ink of a line of `font_mm` on `middle_mm`.
double centred_baseline(double middle_mm, double font_mm) {
  return middle_mm + (TEXT_ASCENT_EM - TEXT_DESCENT_EM) / 2 * font_mm;
}

}  // namespace

Box TextLine::box() const {
  const double start = align == TextAlign::centre ? -width_mm / 2 : 0;
  // The glyphs' up: a quarter turn before the baseline's direction.
  const Point up{direction.y, -direction.x};
  const Point corners[] = {
      plus(plus(anchor, direction, start), up, TEXT_ASCENT_EM * font_mm),
      plus(plus(anchor, direction, start + width_mm), up, TEXT_ASCENT_EM * font_mm),
      plus(plus(anchor, direction, start), up, -TEXT_DESCENT_EM * font_mm),
      plus(plus(anchor, direction, start + width_mm), up, -TEXT_DESCENT_EM * font_mm),
  };
  Box result{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const Point& p : corners) {
    result.left = std::min(result.left, p.x);
    result.right = std::max(result.right, p.x);
    result.top = std::min(result.top, p.y);
    result.bottom = std::max(result.bottom, p.y);
  }
  return result;
}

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

const std::vector<std::string>& instruction_phrases() { return INSTRUCTIONS; }

Point Strip::at(double along_mm, double across_mm) const {
  return plus(plus(origin, along_axis, along_mm - static_cast<double>(first_column * PITCH_MM)), across_axis,
              across_mm);
}

Point Strip::cell_centre(std::int64_t column, int row) const {
  return at(static_cast<double>(column * PITCH_MM) + GRID_LEFT_MM + CELL_MM / 2,
            GRID_TOP_MM + CELL_MM / 2 + row * (CELL_MM + GAP_MM));
}

PrintPlan::PrintPlan(const DocumentLayout& layout, const Paper& paper, PrintTitle title)
    : layout_(layout), paper_(paper), title_(std::move(title)) {
  if (layout_.length < 1) throw GeneralFailure(NO_PRINTABLE_COLUMN_TEXT);
  measure_labels();
  fit_paper();
  find_strip_cycle();
  count_strips();
}

void PrintPlan::measure_labels() {
  ticks_ = layout_.last_tick + 1;
  label_origin_cm_ = tick_label(layout_, 0);
  // Labels grow with the tick, so the widest has the most characters of the first and the last.
  widest_label_mm_ = std::max(label_width_mm(std::to_string(tick_label(layout_, 0))),
                              label_width_mm(std::to_string(tick_label(layout_, ticks_ - 1))));
  // A label may cross one column edge after its tick's own, never two.
  if (LABEL_SHIFT_MM + (1 + LABEL_WIDTH_SHIFT) * widest_label_mm_ >
      COLUMN_PITCH_MM - LABEL_CUT_CLEARANCE_MM + COLUMN_PITCH_MM / 2) {
    throw GeneralFailure(label_too_long_text(tick_label(layout_, ticks_ - 1)));
  }
}

void PrintPlan::fit_paper() {
  if (paper_.kind == PaperKind::sheet) {
    const double room = paper_.width_mm - 2 * SHEET_MARGIN_MM - SHEET_STRIP_INSET_MM - SHEET_CROSS_COLUMN_MM;
    first_columns_ = columns_ = columns_in(room);
    strips_per_page_ = static_cast<std::int64_t>(
        std::floor((paper_.height_mm - 2 * SHEET_MARGIN_MM - SHEET_HEAD_MM + STRIP_SPACING_MM) /
                   (2 * STRIP_BAND_MM + TAPE_HEIGHT_MM + STRIP_SPACING_MM)));
    instructions_ = {sheet_instructions_text(INSTRUCTIONS)};
    return;
  }
  const double text_width_mm = paper_.width_mm - 2 * ROLL_TEXT_SIDE_MM;
  instructions_ = wrapped(INSTRUCTIONS, INSTRUCTION_SEPARATOR, ROLL_FONT_MM, text_width_mm);
  reminder_ = wrapped({std::string(ROLL_REMINDER)}, "", ROLL_FONT_MM, text_width_mm);
  first_columns_ = columns_in(paper_.height_mm - head_mm(0) - ROLL_EDGE_MM);
  columns_ = columns_in(paper_.height_mm - head_mm(1) - ROLL_EDGE_MM);
}

// The first strip, then strips whose steps depend only on where they begin among the tick period: after a
// few, the steps repeat.
void PrintPlan::find_strip_cycle() {
  const auto step = [this](std::int64_t start, std::int64_t room) {
    std::int64_t end = start + room;
    while (end > start + 1 && divides_label(end)) --end;
    return end;
  };
  starts_ = {0, step(0, first_columns_)};
  while (starts_.size() < 2 + TICK_PERIOD_COLUMNS + 1) starts_.push_back(step(starts_.back(), columns_));
  for (std::size_t i = 1; i < starts_.size() && cycle_columns_ == 0; ++i) {
    for (std::size_t j = i + 1; j < starts_.size(); ++j) {
      if (residue(starts_[i], TICK_PERIOD_COLUMNS) == residue(starts_[j], TICK_PERIOD_COLUMNS)) {
        cycle_from_ = static_cast<std::int64_t>(i);
        cycle_ = static_cast<std::int64_t>(j - i);
        cycle_columns_ = starts_[j] - starts_[i];
        break;
      }
    }
  }
}

// The fewest strips whose starts reach the end.
void PrintPlan::count_strips() {
  std::int64_t low = 1;
  std::int64_t high = layout_.length;
  while (low < high) {
    const std::int64_t middle = low + (high - low) / 2;
    if (periodic_start(middle) >= layout_.length) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  strip_count_ = low;
  // A last strip of one column leaves no room for its line and an end label: the strip before gives it
  // one.
  if (strip_count_ >= 2 && layout_.length - periodic_start(strip_count_ - 1) == 1) {
    std::int64_t boundary = layout_.length - 2;
    while (divides_label(boundary)) --boundary;
    moved_boundary_ = boundary;
  }
}

bool PrintPlan::divides_label(std::int64_t column) const {
  // The widest label at an even tick (on a column edge, 0 mod 5) or an odd one (mid-column, 2 mod 5)
  // reaching within the clearance of the next column edge.
  const double reach = LABEL_SHIFT_MM + (1 + LABEL_WIDTH_SHIFT) * widest_label_mm_ + LABEL_CUT_CLEARANCE_MM;
  const std::int64_t at = residue(column, TICK_PERIOD_COLUMNS);
  if (at == 1) return reach > COLUMN_PITCH_MM;
  if (at == 3) return reach > COLUMN_PITCH_MM / 2;
  return false;
}

std::int64_t PrintPlan::periodic_start(std::int64_t index) const {
  if (index < static_cast<std::int64_t>(starts_.size())) return starts_[static_cast<std::size_t>(index)];
  const std::int64_t past = index - cycle_from_;
  return starts_[static_cast<std::size_t>(cycle_from_ + past % cycle_)] + past / cycle_ * cycle_columns_;
}

std::int64_t PrintPlan::page_count() const { return ceil_div(strip_count_, strips_per_page_); }

std::int64_t PrintPlan::strip_first_column(std::int64_t index) const {
  if (moved_boundary_ >= 0 && index == strip_count_ - 1) return moved_boundary_;
  return periodic_start(index);
}

double PrintPlan::head_mm(std::int64_t page) const {
  if (paper_.kind == PaperKind::sheet) return SHEET_MARGIN_MM + SHEET_HEAD_MM;
  // The page's two lines and the instructions or the reminder; the bar across the tape below them.
  const auto lines = static_cast<double>(2 + (page == 0 ? instructions_.size() : reminder_.size()));
  const double last_baseline =
      ROLL_EDGE_MM + TEXT_ASCENT_EM * ROLL_FONT_MM + (lines - 1) * ROLL_LINE_PITCH_MM;
  return last_baseline + TEXT_DESCENT_EM * ROLL_FONT_MM + 1 + SCALE_END_MARK_MM + 1.5;
}

double PrintPlan::page_height(std::int64_t page) const {
  if (paper_.kind == PaperKind::sheet || page + 1 < page_count()) return paper_.height_mm;
  const Strip last = strip(strip_count_ - 1);
  const double length = last.end_mm - last.begin_mm;
  const double bar_end = ROLL_BAR_CLEARANCE_MM + SCALE_BAR_MM + LINE_WIDTH_MM;
  return head_mm(page) + std::max(length + LINE_WIDTH_MM, bar_end) + ROLL_EDGE_MM;
}

Strip PrintPlan::strip(std::int64_t index) const {
  Strip strip;
  strip.number = title_.strips_before + index + 1;
  strip.count = title_.strips_in_request > 0 ? title_.strips_in_request : strip_count_;
  strip.first_column = strip_first_column(index);
  strip.end_column = index + 1 == strip_count_ ? layout_.length : strip_first_column(index + 1);
  strip.document_start = index == 0;
  strip.document_end = index + 1 == strip_count_;
  strip.begin_mm = static_cast<double>(strip.first_column * PITCH_MM);
  strip.end_mm = static_cast<double>(strip.end_column * PITCH_MM);
  strip.from_cm = label_origin_cm_ + 2 * strip.first_column;
  strip.to_cm = label_origin_cm_ + 2 * strip.end_column;
  place_strip(strip, index);
  add_ticks_and_labels(strip);
  add_strip_line(strip);
  add_cut_marks(strip);
  return strip;
}

void PrintPlan::place_strip(Strip& strip, std::int64_t index) const {
  if (paper_.kind == PaperKind::sheet) {
    const std::int64_t slot = index % strips_per_page_;
    const double band_top =
        SHEET_MARGIN_MM + SHEET_HEAD_MM +
        static_cast<double>(slot) * (2 * STRIP_BAND_MM + TAPE_HEIGHT_MM + STRIP_SPACING_MM);
    strip.origin = Point{SHEET_MARGIN_MM + SHEET_STRIP_INSET_MM, band_top + STRIP_BAND_MM + BORDER_TOP_MM};
    strip.along_axis = Point{1, 0};
    strip.across_axis = Point{0, 1};
    return;
  }
  // Centred across the roll: the outer top edge (across -BORDER_TOP_MM) to the right of the outer bottom
  // edge.
  strip.origin =
      Point{paper_.width_mm / 2 + (INNER_HEIGHT_MM + BORDER_BOTTOM_MM - BORDER_TOP_MM) / 2, head_mm(index)};
  strip.along_axis = Point{0, 1};
  strip.across_axis = Point{-1, 0};
}

// Tick marks: those from the strip's begin cut up to (not on) its end cut, and on the document's end the one
// on its last cut, unless the next document prints it. Labels at the document's places; one that would cross
// the document's end stands left of its mark.
void PrintPlan::add_ticks_and_labels(Strip& strip) const {
  const std::int64_t begin_cut = strip.first_column * PITCH_MM;
  const std::int64_t end_cut = strip.end_column * PITCH_MM;
  const bool end_tick = strip.document_end && !title_.continued;
  const std::int64_t first_tick = ceil_div(begin_cut, TICK_MM);
  const std::int64_t end_tick_index =
      std::min(ticks_, end_tick ? floor_div(end_cut, TICK_MM) + 1 : ceil_div(end_cut, TICK_MM));
  for (std::int64_t tick = first_tick; tick < end_tick_index; ++tick) {
    const auto along = static_cast<double>(tick * TICK_MM);
    const double mark = tick * TICK_MM == end_cut ? along - TICK_WIDTH_MM : along;
    strip.ticks.push_back({tick, along, mark, tick_label(layout_, tick)});
  }
  for (const TickPlacement& tick : strip.ticks) {
    std::string text = std::to_string(tick.label);
    LabelExtent extent = label_extent(tick.index, text);
    bool moved = false;
    if (strip.document_end && extent.end_mm > strip.end_mm - LABEL_CUT_CLEARANCE_MM) {
      const double width = extent.end_mm - extent.begin_mm;
      extent.end_mm = tick.mark_mm - LABEL_SHIFT_MM;
      extent.begin_mm = extent.end_mm - width;
      moved = true;
    }
    strip.labels.push_back({tick.index, std::move(text), extent.begin_mm, extent.end_mm, moved});
  }
}

// The strip's line inside the tape: above the top row of cells, and between the rows when it needs two.
void PrintPlan::add_strip_line(Strip& strip) const {
  std::vector<StripPiece> pieces;
  const std::size_t parent = title_.tape.find("（");
  if (!title_.tape.empty()) {
    pieces.push_back({title_.tape.substr(0, parent), 0, false});
    if (parent != std::string::npos) pieces.push_back({title_.tape.substr(parent), 0, true});
  }
  pieces.push_back({stretch_metres_text(metres_text(strip.from_cm), metres_text(strip.to_cm)), 0, false});
  pieces.push_back({strip_number_text(strip.number, strip.count), 0, false});
  for (StripPiece& piece : pieces) piece.em = print_font_advance_em(piece.text);
  const double room = strip.end_mm - strip.begin_mm - 2 * STRIP_TEXT_CUT_CLEARANCE_MM;
  const auto [lines, font] = strip_lines(pieces, room);
  const double middles[] = {GRID_TOP_MM / 2, GRID_TOP_MM + CELL_MM + GAP_MM / 2};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    strip.text.push_back(measured(
        lines[i], strip.at(strip.begin_mm + STRIP_TEXT_CUT_CLEARANCE_MM, centred_baseline(middles[i], font)),
        font, TextAlign::left, strip.along_axis));
  }
}

// Cut marks on each cut line, continuing it beyond the tape's outer edges.
void PrintPlan::add_cut_marks(Strip& strip) const {
  const double outer_top = -BORDER_TOP_MM;
  const double outer_bottom = INNER_HEIGHT_MM + BORDER_BOTTOM_MM;
  const double gap = paper_.kind == PaperKind::sheet ? CUT_MARK_GAP_MM : ROLL_CUT_MARK_GAP_MM;
  const double mark_length = paper_.kind == PaperKind::sheet ? CUT_MARK_LENGTH_MM : ROLL_CUT_MARK_LENGTH_MM;
  std::size_t mark = 0;
  for (const double cut : {strip.begin_mm, strip.end_mm}) {
    strip.cut_marks[mark++] =
        Line{strip.at(cut, outer_top - gap), strip.at(cut, outer_top - gap - mark_length)};
    strip.cut_marks[mark++] =
        Line{strip.at(cut, outer_bottom + gap), strip.at(cut, outer_bottom + gap + mark_length)};
  }
}

PrintPage PrintPlan::page(std::int64_t index) const {
  PrintPage page;
  page.index = index;
  page.width_mm = paper_.width_mm;
  page.height_mm = page_height(index);
  const std::int64_t first = index * strips_per_page_;
  const std::int64_t end = std::min(strip_count_, first + strips_per_page_);
  for (std::int64_t s = first; s < end; ++s) page.strips.push_back(strip(s));
  page.scale_checks[0].length_mm = SCALE_BAR_MM;
  page.scale_checks[1].length_mm = CROSS_BAR_MM;
  const std::string number = page_number_text(index + 1, page_count());
  if (paper_.kind == PaperKind::sheet) {
    add_sheet_head(page, number);
  } else {
    add_roll_head(page, number);
  }
  return page;
}

// A sheet's head: its line and, on the first page, the instructions; the bar along the tape below them with
// its caption, and the bar across the tape in the column right of the strips, beside the first one.
void PrintPlan::add_sheet_head(PrintPage& page, const std::string& number) const {
  const double half_mark = SCALE_END_MARK_MM / 2;
  ScaleCheck& along = page.scale_checks[0];
  ScaleCheck& across = page.scale_checks[1];
  const double x = SHEET_MARGIN_MM;
  const double text_width_mm = paper_.width_mm - 2 * SHEET_MARGIN_MM;
  const double first_baseline = SHEET_MARGIN_MM + TEXT_ASCENT_EM * SHEET_FONT_MM;
  std::string heading = title_.tape;
  if (!title_.document.empty()) heading += (heading.empty() ? "" : "    ") + title_.document;
  heading += (heading.empty() ? "" : "    ") + number;
  page.texts.push_back(measured(heading, {x, first_baseline},
                                fitting_font(heading, SHEET_FONT_MM, text_width_mm), TextAlign::left));
  if (page.index == 0) {
    for (const std::string& line : instructions_) {
      page.texts.push_back(measured(line, {x, first_baseline + SHEET_LINE_PITCH_MM},
                                    fitting_font(line, SHEET_FONT_MM, text_width_mm), TextAlign::left));
    }
  }
  const double y = SHEET_MARGIN_MM + SHEET_HEAD_MM - 2.5;
  along.bar = Line{{x, y}, {x + SCALE_BAR_MM, y}};
  along.end_marks = {Line{{x, y - half_mark}, {x, y + half_mark}},
                     Line{{x + SCALE_BAR_MM, y - half_mark}, {x + SCALE_BAR_MM, y + half_mark}}};
  const double caption_x = x + SCALE_BAR_MM + 4;
  page.texts.push_back(measured(
      std::string(SHEET_CHECK_CAPTION), {caption_x, centred_baseline(y, SHEET_FONT_MM)},
      fitting_font(SHEET_CHECK_CAPTION, SHEET_FONT_MM, paper_.width_mm - SHEET_MARGIN_MM - caption_x),
      TextAlign::left));
  const Strip& top = page.strips.front();
  const double cross_x = paper_.width_mm - SHEET_MARGIN_MM - 2.5;
  const double cross_top = top.origin.y - BORDER_TOP_MM + (TAPE_HEIGHT_MM - CROSS_BAR_MM) / 2;
  across.bar = Line{{cross_x, cross_top}, {cross_x, cross_top + CROSS_BAR_MM}};
  across.end_marks = {
      Line{{cross_x - half_mark, cross_top}, {cross_x + half_mark, cross_top}},
      Line{{cross_x - half_mark, cross_top + CROSS_BAR_MM}, {cross_x + half_mark, cross_top + CROSS_BAR_MM}}};
  // Read upward, its feet toward the bar.
  page.texts.push_back(measured(std::string(CROSS_CAPTION),
                                {cross_x - 0.6 - TEXT_DESCENT_EM * 2.5, cross_top + CROSS_BAR_MM / 2}, 2.5,
                                TextAlign::centre, {0, -1}));
}

// A roll page's head: two lines for the page whatever they say (so that the strip's place does not depend on
// them) and the instructions or the reminder, centred; the bar across the tape centred below them, and the
// bar along the tape beside its top edge, its end marks pointing away from the tape.
void PrintPlan::add_roll_head(PrintPage& page, const std::string& number) const {
  const double half_mark = SCALE_END_MARK_MM / 2;
  ScaleCheck& along = page.scale_checks[0];
  ScaleCheck& across = page.scale_checks[1];
  const double centre = paper_.width_mm / 2;
  const double text_width_mm = paper_.width_mm - 2 * ROLL_TEXT_SIDE_MM;
  std::vector<std::string> lines = {title_.tape,
                                    (title_.document.empty() ? "" : title_.document + "  ") + number};
  const std::vector<std::string>& more = page.index == 0 ? instructions_ : reminder_;
  lines.insert(lines.end(), more.begin(), more.end());
  double baseline = ROLL_EDGE_MM + TEXT_ASCENT_EM * ROLL_FONT_MM;
  for (const std::string& line : lines) {
    if (!line.empty()) {
      page.texts.push_back(measured(line, {centre, baseline}, fitting_font(line, ROLL_FONT_MM, text_width_mm),
                                    TextAlign::centre));
    }
    baseline += ROLL_LINE_PITCH_MM;
  }
  const double y = head_mm(page.index) - 1.5 - half_mark;
  const double left = centre - CROSS_BAR_MM / 2;
  across.bar = Line{{left, y}, {left + CROSS_BAR_MM, y}};
  across.end_marks = {Line{{left, y - half_mark}, {left, y + half_mark}},
                      Line{{left + CROSS_BAR_MM, y - half_mark}, {left + CROSS_BAR_MM, y + half_mark}}};
  const Strip& strip = page.strips.front();
  const Point top_edge = strip.at(strip.begin_mm + ROLL_BAR_CLEARANCE_MM, -BORDER_TOP_MM);
  const double x = top_edge.x + ROLL_BAR_OFFSET_MM;
  const double bar_top = top_edge.y;
  along.bar = Line{{x, bar_top}, {x, bar_top + SCALE_BAR_MM}};
  along.end_marks = {Line{{x, bar_top}, {x + SCALE_END_MARK_MM, bar_top}},
                     Line{{x, bar_top + SCALE_BAR_MM}, {x + SCALE_END_MARK_MM, bar_top + SCALE_BAR_MM}}};
}

}  // namespace tape::print
