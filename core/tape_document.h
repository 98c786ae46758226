// The tape document: one HTML page showing a run of columns as a CSS grid of two rows of processed drawings,
// in a frame, with a centimetre scale of ticks and labels along the lower edge. Each call touches only its
// own output file; several may run at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace tape {

// Layout, in CSS pixels at 37.825059101654844 px per centimetre of tape.
inline constexpr double CELL_SIZE = 56.73758865248227;      // 1.5 cm
inline constexpr double CELL_GAP = 18.91252955082742;       // 0.5 cm
inline constexpr double TICK_INTERVAL = 189.1252955082742;  // 5 cm
inline constexpr int LABEL_STEP_CM = 5;
inline constexpr std::int64_t SEGMENT_LABEL_OFFSET_CM = 10000;
// Last tick candidate of the new-tape rule: 700 x 699 columns of 75.65011820330969 px, over the tick
// interval.
inline constexpr std::int64_t NEW_TAPE_LAST_TICK = 195720;

// Old-tape documents tick at i = 0..q, q the exact quotient of the frame width by the tick interval; new-tape
// documents keep every candidate up to NEW_TAPE_LAST_TICK whose position does not exceed the frame width.
enum class TickRule { old_tape, new_tape };

struct DocumentLayout {
  std::int64_t length = 1;   // columns, L >= 1
  double request_start = 0;  // metres; the first label is its label base
  std::int64_t segment = 1;  // labels rise by 10000 cm per segment above 1
  TickRule rule = TickRule::old_tape;
};

// L x cell + (L - 1) x gap + gap, in that order in double precision.
[[nodiscard]] double frame_width(std::int64_t length);

// How many ticks the document of `length` columns carries under `rule`.
[[nodiscard]] std::int64_t tick_count(std::int64_t length, TickRule rule);

// The number written beside tick i (which stands 5 i cm from the frame's inner left edge), in centimetres:
// label_base(request_start) + 5 i + 10000 (segment - 1). Throws GeneralFailure as label_base does.
[[nodiscard]] std::int64_t tick_label(const DocumentLayout& layout, std::int64_t tick);

// Receives the document's text piece by piece, in order; line feeds become the platform's line ending.
class DocumentSink {
 public:
  virtual ~DocumentSink() = default;
  virtual void write(std::string_view text) = 0;
  // As write, for text that stays alive and unchanged until the document is written: the sink may then pass
  // it to the file without copying it.
  virtual void write_lasting(std::string_view text) { write(text); }
};

// Writes the document, calling `write_drawings` once to stream the drawing markup (the processed drawings of
// the top row, column by column, then those of the bottom row) into the grid. The file appears at `out` only
// once it is complete; an earlier file there stays intact on any failure. Writes "html 文件已保存至" + path
// to standard output on success. Throws GeneralFailure naming the path when the file cannot be created, with
// the platform's message when a write fails, and whatever write_drawings throws.
void write_tape_document(const std::filesystem::path& out, const DocumentLayout& layout,
                         const std::function<void(DocumentSink&)>& write_drawings);

// write_tape_document with the whole drawing markup at hand.
void save_svg_to_html(std::string_view drawing_markup, const std::filesystem::path& out, std::int64_t length,
                      double request_start, std::int64_t segment, TickRule rule);

}  // namespace tape
