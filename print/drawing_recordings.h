// Processed drawings as cairo recording surfaces (svg_drawing.h), each distinct drawing once, for the cells
// that cairo paints itself (drawing_forms.h): a PDF surface stores a recording surface as one form object
// however many cells paint it. One set belongs to one thread.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <unordered_map>

namespace tape::print {

class DrawingRecordings {
 public:
  DrawingRecordings() = default;
  ~DrawingRecordings();
  DrawingRecordings(const DrawingRecordings&) = delete;
  DrawingRecordings& operator=(const DrawingRecordings&) = delete;

  // The recording of `markup` (an svg element as the tape document holds it), made on first sight of this
  // markup and kept until trimmed away: its size is the drawing's own in CSS px at the tape's scale, in mm,
  // or a cell when the drawing gives none. Throws GeneralFailure "无法绘制码 <code> 的图形: <reason>" when
  // the drawing cannot be drawn.
  [[nodiscard]] cairo_surface_t* recording(std::int32_t code, const std::string& markup);

  // Forgets every recording when more than `limit` are kept. REQUIRES: no PDF is being written with them.
  void trim(std::size_t limit);

 private:
  std::unordered_map<std::string, cairo_surface_t*> by_markup_;
};

// The calling thread's set, destroyed when the thread ends.
[[nodiscard]] DrawingRecordings& thread_recordings();

}  // namespace tape::print
