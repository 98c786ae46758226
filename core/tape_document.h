// The tape document: one HTML page showing a run of columns as a CSS grid of two rows of processed drawings,
// in a frame, with a centimetre scale of ticks and labels along the lower edge. Each call touches only its
// own output file; several may run at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace tape {

struct DocumentLayout {
  std::int64_t length = 1;          // columns, L >= 1
  std::int64_t first_label_cm = 0;  // the label of tick 0, on the frame's inner left edge
  std::int64_t last_tick = 0;       // ticks 0..last_tick are drawn, one every 5 cm
};

// L x cell + (L - 1) x gap + gap, in that order in double precision.
[[nodiscard]] double frame_width(std::int64_t length);

// The floor of the exact quotient of the frame width of `length` columns by the tick interval: the last tick
// that lies inside the frame however the position of the next one rounds. A plain division is not enough: for
// 2500 columns it rounds up to 1000 while the exact quotient lies just below.
[[nodiscard]] std::int64_t last_tick_by_quotient(std::int64_t length);

// The last tick i <= last_candidate whose position, the double product i x interval, does not exceed the
// frame width of `length` columns: unlike last_tick_by_quotient, it keeps a tick whose position rounds to
// exactly the right edge (1075 and 2500 columns, among others).
[[nodiscard]] std::int64_t last_tick_by_position(std::int64_t length, std::int64_t last_candidate);

// The number written beside tick i, in centimetres: first_label_cm + 5 i.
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
// once it is complete; an earlier file there stays intact on any failure. Writes document_saved_line(out) to
// standard output on success, when `announce`. Throws GeneralFailure naming the path when the file cannot be
// created, with the platform's message when a write fails, and whatever write_drawings throws.
void write_tape_document(const std::filesystem::path& out, const DocumentLayout& layout,
                         const std::function<void(DocumentSink&)>& write_drawings, bool announce = true);

// "html 文件已保存至" + path: the progress line of a document written.
[[nodiscard]] std::string document_saved_line(const std::filesystem::path& document);

// write_tape_document with the whole drawing markup at hand.
void save_svg_to_html(std::string_view drawing_markup, const std::filesystem::path& out,
                      const DocumentLayout& layout);

}  // namespace tape
