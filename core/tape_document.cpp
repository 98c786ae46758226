/*
 * Writes a tape's HTML page piece by piece into an atomic file: a fixed head with the frame width
 * and column count filled in, the drawings from a callback, the tick marks and labels, then the
 * tail. The file is committed only after the last piece, so an exception from the callback leaves
 * before the commit. The last tick arrives in the layout; two functions here offer ways to work it
 * out from the column count.
 */
#include "tape_document.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "atomic_file.h"
#include "console.h"
#include "core_text.h"
#include "file_system.h"
#include "number_text.h"
#include "tape_arithmetic.h"
#include "tape_geometry.h"

namespace tape {

namespace {

// The page around the three placeholders (frame width, column count, drawings) and the tick text. The CSS
// comments and the trailing spaces are part of the page.
constexpr std::string_view HEAD_BEFORE_WIDTH =
    "\n"
    "    <!DOCTYPE html>\n"
    "    <html lang=\"en\">\n"
    "    <head>\n"
    "    <meta charset=\"UTF-8\">\n"
    "    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n"
    "    <style>\n"
    "      .outer-container1 {\n"
    "        border-top: 2px solid black; /* 上边框 */\n"
    "        border-right: 2px solid black; /* 右边框 */\n"
    "        border-left: 6px solid black; /* 左边框加粗 */\n"
    "        border-bottom: 6px solid black; /* 下边框加粗 */\n"
    "        display: flex;\n"
    "        justify-content: center; /* 居中对齐内容 */\n"
    "        align-items: center; /* 居中对齐内容 */\n"
    "        margin: 0px; /* 可选：外边距以确保大框与页面其他部分之间有距离 */\n"
    "        position: absolute; /* 使用绝对定位 */\n"
    "        top: 10%; /* 从页面顶部 % 的位置开始 */\n"
    "        left: 2%; /* 从页面左侧 % 的位置开始 */\n"
    "        width: ";

// Follows directly on the width, so it must open with the unit; it breaks off inside repeat( for
// the column count.
constexpr std::string_view HEAD_BEFORE_LENGTH =
    "px; /* 显式设置大框的宽度 */\n"
    "        height: 169.4167px; /* 显式设置大框的高度 */\n"
    "      }\n"
    "      .grid-container1 {\n"
    "        display: grid;\n"
    "        position: absolute;\n"
    "        grid-template-columns: repeat(";

// The left inset is half the column gap. As the frame is one gap wider than the grid, the other
// half remains on the right.
constexpr std::string_view HEAD_BEFORE_DRAWINGS =
    ", 56.73758865248227px);\n"
    "        grid-template-rows: repeat(2, 56.73758865248227px);\n"
    "        grid-gap: 18.91252955082742px 18.91252955082742px;\n"
    "        padding: 0px;\n"
    "        left: 9.456264775413712px;\n"
    "        top: 18.91252955082742px;\n"
    "      }\n"
    "       .line {\n"
    "        position: absolute;\n"
    "        width: 2px; /* 刻度线的宽度 */\n"
    "        height: 10px; /* 刻度线的高度 */\n"
    "        background-color: black; /* 刻度线的颜色 */\n"
    "        bottom: 0; /* 将刻度线放置在容器的底部 */\n"
    "      }\n"
    "      .scale-value {\n"
    "        position: absolute;\n"
    "        bottom: -1px; /* 将数字放置在刻度线的上方 */\n"
    "        font-size: 12px; /* 字体大小 */\n"
    "        color: black; /* 字体颜色 */\n"
    "        transform: translateX(45%); /* 水平居中对齐数字 */\n"
    "      }\n"
    "    </style>\n"
    "    </head>\n"
    "    <body>\n"
    "    <div class=\"outer-container1\">\n"
    "        <div class=\"grid-container1\" id=\"outerContainer\">\n"
    "            ";

// Closes only the inner grid, so the ticks that follow are children of the outer frame and their
// offsets count from its inner edge, not from the grid's inset.
constexpr std::string_view BETWEEN_DRAWINGS_AND_TICKS =
    " \n"
    "        </div>\n"
    "        ";

constexpr std::string_view TAIL =
    "\n"
    "    </div>  \n"
    "    </body>\n"
    "    </html>\n"
    "    ";

constexpr std::string_view TICK_MARK_BEGIN = "<div class=\"line\" style=\"left: ";
constexpr std::string_view TICK_MARK_END = "px;\"></div>\n";
constexpr std::string_view TICK_LABEL_BEGIN = "<div class=\"scale-value\" style=\"left: ";
constexpr std::string_view TICK_LABEL_MIDDLE = "px;\">";
constexpr std::string_view TICK_LABEL_END = "</div>\n";

// The page states the tape's sizes in its own text; they must be the geometry's.
using geometry_detail::number_after;
// A size changed only here or only in the geometry stops the build. Whole numbers are compared
// exactly, the long decimals through `agrees`.
static_assert(number_after(HEAD_BEFORE_WIDTH, "border-top: ") == BORDER_TOP_PX);
static_assert(number_after(HEAD_BEFORE_WIDTH, "border-right: ") == BORDER_RIGHT_PX);
static_assert(number_after(HEAD_BEFORE_WIDTH, "border-left: ") == BORDER_LEFT_PX);
static_assert(number_after(HEAD_BEFORE_WIDTH, "border-bottom: ") == BORDER_BOTTOM_PX);
static_assert(geometry_detail::agrees(number_after(HEAD_BEFORE_LENGTH, "height: "), FRAME_INNER_HEIGHT_PX));
static_assert(geometry_detail::agrees(number_after(HEAD_BEFORE_DRAWINGS, ", "), CELL_PX));
static_assert(geometry_detail::agrees(number_after(HEAD_BEFORE_DRAWINGS, "repeat(2, "), CELL_PX));
static_assert(geometry_detail::agrees(number_after(HEAD_BEFORE_DRAWINGS, "grid-gap: "), GAP_PX));
// "px " first occurs between the two grid-gap values, so this reads the second one, the gap
// between columns.
static_assert(geometry_detail::agrees(number_after(HEAD_BEFORE_DRAWINGS, "px "), GAP_PX));
static_assert(geometry_detail::agrees(number_after(HEAD_BEFORE_DRAWINGS, "left: "), GRID_LEFT_PX));
static_assert(geometry_detail::agrees(number_after(HEAD_BEFORE_DRAWINGS, "top: "), GRID_TOP_PX));
static_assert(number_after(HEAD_BEFORE_DRAWINGS, "width: ") == TICK_WIDTH_PX);
static_assert(number_after(HEAD_BEFORE_DRAWINGS, "height: ") == TICK_HEIGHT_PX);
// The search text includes the minus sign, so the number read is positive and is compared with the
// negated constant. It also passes over the tick's own "bottom: 0".
static_assert(number_after(HEAD_BEFORE_DRAWINGS, "bottom: -") == -LABEL_BOTTOM_PX);
static_assert(number_after(HEAD_BEFORE_DRAWINGS, "font-size: ") == LABEL_FONT_PX);
// CSS gives the shift in percent and the geometry as a fraction, hence the factor 100.
static_assert(number_after(HEAD_BEFORE_DRAWINGS, "translateX(") == 100 * LABEL_WIDTH_SHIFT);

// Offers the drawing callback the two writes but not the commit, which stays with
// write_tape_document. It holds a reference, so the file must outlive it.
class FileSink final : public DocumentSink {
 public:
  explicit FileSink(AtomicFile& file) : file_(file) {}
  void write(std::string_view text) override { file_.write(text); }
  void write_lasting(std::string_view text) override { file_.write_lasting(text); }

 private:
  AtomicFile& file_;
};

// Streams the tick text in chunks so that a long tape never holds it whole.
void write_ticks(AtomicFile& file, const DocumentLayout& layout) {
  std::string chunk;
  chunk.reserve(1 << 16);
  // `last_tick` is included: a value of 10 writes 11 ticks, and a negative one writes none.
  for (std::int64_t i = 0; i <= layout.last_tick; ++i) {
    // Multiplied afresh for each tick, so rounding errors do not add up along a long tape.
    // last_tick_by_position tests the same product, so the two must change together.
    const double position = static_cast<double>(i) * TICK_INTERVAL_PX;
    chunk += TICK_MARK_BEGIN;
    append_shortest_text(chunk, position);
    chunk += TICK_MARK_END;
    chunk += TICK_LABEL_BEGIN;
    append_shortest_text(chunk, position + LABEL_SHIFT_PX);
    chunk += TICK_LABEL_MIDDLE;
    chunk += std::to_string(tick_label(layout, i));
    chunk += TICK_LABEL_END;
    // One tick takes under 100 bytes of fixed markup plus three numbers, so the 256 spare bytes
    // let the next tick fit without growing the reserved buffer.
    if (chunk.size() > (1 << 16) - 256) {
      file.write(chunk);
      chunk.clear();
    }
  }
  file.write(chunk);
}

}  // namespace

// One gap for each column, the last included: a single column gives 56.74 + 18.91 = 75.65 px.
// Regrouping the sum could change the last bits of the double, which reach both the page text and
// the tick count.
double frame_width(std::int64_t length) {
  const double columns = static_cast<double>(length);
  return columns * CELL_PX + (columns - 1) * GAP_PX + GAP_PX;
}

std::int64_t last_tick_by_quotient(std::int64_t length) {
  // Subtracting the remainder first leaves a multiple of the interval, whose quotient rounds to its floor.
  const double width = frame_width(length);
  // The cast truncates, so rounding first keeps a quotient that lands just under a whole number
  // from losing a tick. With an interval of 10, a width of 37 would give (37 - 7) / 10 = 3.
  return static_cast<std::int64_t>(
      std::nearbyint((width - std::fmod(width, TICK_INTERVAL_PX)) / TICK_INTERVAL_PX));
}

// `last_candidate` is an inclusive upper bound: with a quotient of 12 and a candidate of 10 the
// result is 10.
std::int64_t last_tick_by_position(std::int64_t length, std::int64_t last_candidate) {
  const double width = frame_width(length);
  // The quotient's floor, or the tick after it when its position rounds onto the right edge.
  std::int64_t last = std::min(last_tick_by_quotient(length), last_candidate);
  // Although fmod places the next tick beyond the edge, its product can round to exactly the
  // width. One step is enough to catch that.
  if (last < last_candidate && static_cast<double>(last + 1) * TICK_INTERVAL_PX <= width) ++last;
  return last;
}

std::int64_t tick_label(const DocumentLayout& layout, std::int64_t tick) {
  return layout.first_label_cm + TICK_CM * tick;
}

// The pieces must be written in page order, because the file is only ever appended to here.
// `write_drawings` runs once, between head and ticks, and must not keep the sink, which ends with
// this call.
void write_tape_document(const std::filesystem::path& out, const DocumentLayout& layout,
                         const std::function<void(DocumentSink&)>& write_drawings, bool announce) {
  const double width = frame_width(layout.length);
  AtomicFile file(out);
  std::string head(HEAD_BEFORE_WIDTH);
  // The shortest text reads back as exactly the same double, so the page loses no precision.
  append_shortest_text(head, width);
  head += HEAD_BEFORE_LENGTH;
  head += std::to_string(layout.length);
  head += HEAD_BEFORE_DRAWINGS;
  file.write(head);
  FileSink sink(file);
  write_drawings(sink);
  file.write(BETWEEN_DRAWINGS_AND_TICKS);
  write_ticks(file, layout);
  file.write(TAIL);
  file.commit();
  // Logged after the commit, so a failed save announces nothing.
  if (announce) log_line(document_saved_line(out));
}

// Builds the line that write_tape_document logs when `announce` is true, without logging it.
std::string document_saved_line(const std::filesystem::path& document) {
  return document_saved_text(path_text(document));
}

void save_svg_to_html(std::string_view drawing_markup, const std::filesystem::path& out,
                      const DocumentLayout& layout) {
  // The lambda copies the view, not the characters; that is enough because it runs before this
  // call returns. `announce` keeps its declared default.
  write_tape_document(out, layout, [drawing_markup](DocumentSink& sink) { sink.write(drawing_markup); });
}

}  // namespace tape
