#include "tape_document.h"

#include <cmath>
#include <string>

#include "atomic_file.h"
#include "file_system.h"
#include "number_text.h"
#include "progress_log.h"
#include "tape_arithmetic.h"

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

constexpr std::string_view HEAD_BEFORE_LENGTH =
    "px; /* 显式设置大框的宽度 */\n"
    "        height: 169.4167px; /* 显式设置大框的高度 */\n"
    "      }\n"
    "      .grid-container1 {\n"
    "        display: grid;\n"
    "        position: absolute;\n"
    "        grid-template-columns: repeat(";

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
constexpr double LABEL_SHIFT_PX = 3.0;

// Index of the last tick of the old-tape rule: the floor of the exact quotient of width by the tick interval.
// A plain division rounds up to a whole number for some widths (2500 columns) where the exact quotient lies
// just below it; subtracting the remainder first keeps the floor.
std::int64_t old_tape_last_tick(double width) {
  return static_cast<std::int64_t>(std::nearbyint((width - std::fmod(width, TICK_INTERVAL)) / TICK_INTERVAL));
}

class FileSink final : public DocumentSink {
 public:
  explicit FileSink(AtomicFile& file) : file_(file) {}
  void write(std::string_view text) override { file_.write(text); }
  void write_lasting(std::string_view text) override { file_.write_lasting(text); }

 private:
  AtomicFile& file_;
};

// Streams the tick text in chunks so that a long tape never holds it whole.
void write_ticks(AtomicFile& file, const DocumentLayout& layout, double width) {
  const std::int64_t last =
      layout.rule == TickRule::old_tape ? old_tape_last_tick(width) : NEW_TAPE_LAST_TICK;
  std::string chunk;
  chunk.reserve(1 << 16);
  for (std::int64_t i = 0; i <= last; ++i) {
    const double position = static_cast<double>(i) * TICK_INTERVAL;
    // Under the old-tape rule no candidate ever lies beyond the frame; the check matters for the new-tape
    // rule.
    if (layout.rule == TickRule::new_tape && position > width) break;
    chunk += TICK_MARK_BEGIN;
    append_shortest_text(chunk, position);
    chunk += TICK_MARK_END;
    chunk += TICK_LABEL_BEGIN;
    append_shortest_text(chunk, position + LABEL_SHIFT_PX);
    chunk += TICK_LABEL_MIDDLE;
    chunk += std::to_string(tick_label(layout, i));
    chunk += TICK_LABEL_END;
    if (chunk.size() > (1 << 16) - 256) {
      file.write(chunk);
      chunk.clear();
    }
  }
  file.write(chunk);
}

}  // namespace

double frame_width(std::int64_t length) {
  const double columns = static_cast<double>(length);
  return columns * CELL_SIZE + (columns - 1) * CELL_GAP + CELL_GAP;
}

std::int64_t tick_count(std::int64_t length, TickRule rule) {
  const double width = frame_width(length);
  if (rule == TickRule::old_tape) return old_tape_last_tick(width) + 1;
  std::int64_t count = 0;
  while (count <= NEW_TAPE_LAST_TICK && static_cast<double>(count) * TICK_INTERVAL <= width) ++count;
  return count;
}

std::int64_t tick_label(const DocumentLayout& layout, std::int64_t tick) {
  return label_base(layout.request_start) + SEGMENT_LABEL_OFFSET_CM * (layout.segment - 1) +
         LABEL_STEP_CM * tick;
}

void write_tape_document(const std::filesystem::path& out, const DocumentLayout& layout,
                         const std::function<void(DocumentSink&)>& write_drawings) {
  (void)label_base(layout.request_start);  // refuse a start without a label before creating anything
  const double width = frame_width(layout.length);
  AtomicFile file(out);
  std::string head(HEAD_BEFORE_WIDTH);
  append_shortest_text(head, width);
  head += HEAD_BEFORE_LENGTH;
  head += std::to_string(layout.length);
  head += HEAD_BEFORE_DRAWINGS;
  file.write(head);
  FileSink sink(file);
  write_drawings(sink);
  file.write(BETWEEN_DRAWINGS_AND_TICKS);
  write_ticks(file, layout, width);
  file.write(TAIL);
  file.commit();
  log_line("html 文件已保存至" + path_text(out));
}

void save_svg_to_html(std::string_view drawing_markup, const std::filesystem::path& out, std::int64_t length,
                      double request_start, std::int64_t segment, TickRule rule) {
  write_tape_document(out, DocumentLayout{length, request_start, segment, rule},
                      [drawing_markup](DocumentSink& sink) { sink.write(drawing_markup); });
}

}  // namespace tape
