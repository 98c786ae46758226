/*
 * Keeps one cairo surface per distinct markup: a miss draws and stores it, a hit returns the
 * stored pointer. `code` only words the failure, so codes with equal markup share a surface.
 */
#include "drawing_recordings.h"

#include "drawing_text.h"
#include "failures.h"
#include "svg_drawing.h"
#include "thread_own.h"

namespace tape::print {

DrawingRecordings::~DrawingRecordings() { trim(0); }

void DrawingRecordings::trim(std::size_t limit) {
  if (by_markup_.size() <= limit) return;
  // Callers borrow these pointers without a reference of their own from recording().
  for (auto& [markup, surface] : by_markup_) cairo_surface_destroy(surface);
  by_markup_.clear();
}

DrawingRecordings& thread_recordings() { return thread_own<DrawingRecordings>(); }

cairo_surface_t* DrawingRecordings::recording(std::int32_t code, const std::string& markup) {
  const auto found = by_markup_.find(markup);
  if (found != by_markup_.end()) return found->second;
  cairo_surface_t* surface = nullptr;
  try {
    surface = record_svg_drawing(markup);
  } catch (const GeneralFailure& refused) {
    throw GeneralFailure(drawing_failure_text(code, refused.what()));
  }
  by_markup_.emplace(markup, surface);
  return surface;
}

}  // namespace tape::print
