// Processed drawings drawn by librsvg into cairo recording surfaces, each distinct drawing once: a PDF
// surface stores a recording surface as one form object however many cells paint it. One set belongs to one
// PDF and one thread; librsvg handles live only inside a call.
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
  // markup and kept until destruction: its size is the drawing's own in CSS px at the tape's scale, in mm, or
  // a cell when the drawing gives none. Throws GeneralFailure naming `code` when librsvg refuses the drawing.
  [[nodiscard]] cairo_surface_t* recording(std::int32_t code, const std::string& markup);

  [[nodiscard]] std::size_t size() const { return by_markup_.size(); }

 private:
  std::unordered_map<std::string, cairo_surface_t*> by_markup_;
};

}  // namespace tape::print
