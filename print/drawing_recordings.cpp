#include "drawing_recordings.h"

#include <librsvg/rsvg.h>

#include <memory>

#include "failures.h"
#include "print_geometry.h"
#include "standalone_svg.h"

namespace tape::print {

namespace {

[[noreturn]] void refuse(std::int32_t code, GError* error, std::string_view fallback) {
  std::string why = error && error->message ? error->message : std::string(fallback);
  if (error) g_error_free(error);
  throw GeneralFailure("无法绘制码 " + std::to_string(code) + " 的图形: " + why);
}

// The drawing's width and height in mm: CSS px (librsvg's pixels at 96 dpi) at the tape's 3.78 px per mm, as
// the tape document's grid shows it; a cell when it has no size of its own (a percentage, or none).
std::pair<double, double> drawing_size_mm(RsvgHandle* handle) {
  gdouble width = 0;
  gdouble height = 0;
  if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height) && width > 0 && height > 0) {
    return {width / PX_PER_MM, height / PX_PER_MM};
  }
  return {CELL_MM, CELL_MM};
}

}  // namespace

DrawingRecordings::~DrawingRecordings() { trim(0); }

void DrawingRecordings::trim(std::size_t limit) {
  if (by_markup_.size() <= limit) return;
  for (auto& [markup, surface] : by_markup_) cairo_surface_destroy(surface);
  by_markup_.clear();
}

DrawingRecordings& thread_recordings() {
  thread_local DrawingRecordings recordings;
  return recordings;
}

namespace {

// The recording of `markup`, or null with the reason in `error` (or none) when librsvg cannot draw it.
cairo_surface_t* make_recording(const std::string& markup, GError*& error, std::string& fallback) {
  const std::string document = standalone_svg(markup);
  const auto unref = [](RsvgHandle* handle) { g_object_unref(handle); };
  const std::unique_ptr<RsvgHandle, decltype(unref)> handle(
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(document.data()), document.size(), &error),
      unref);
  if (!handle) {
    fallback = "librsvg 无法读取";
    return nullptr;
  }
  rsvg_handle_set_dpi(handle.get(), 96);
  const auto [width, height] = drawing_size_mm(handle.get());

  // Bounded by the drawing's box, which cuts a drawing that reaches beyond it as a browser cuts an inline
  // svg. Unbounded, cairo would spare every operation of it a clip, but cairo 1.16 then leaks the snapshots
  // it takes of the recording while a PDF uses it.
  const cairo_rectangle_t extents{0, 0, width, height};
  cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
  cairo_t* cr = cairo_create(surface);
  const RsvgRectangle viewport{0, 0, width, height};
  const gboolean drawn = rsvg_handle_render_document(handle.get(), cr, &viewport, &error);
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (!drawn || status != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    fallback = cairo_status_to_string(status);
    return nullptr;
  }
  return surface;
}

}  // namespace

cairo_surface_t* DrawingRecordings::recording(std::int32_t code, const std::string& markup) {
  const auto found = by_markup_.find(markup);
  if (found != by_markup_.end()) return found->second;
  GError* error = nullptr;
  std::string fallback;
  cairo_surface_t* surface = make_recording(markup, error, fallback);
  if (!surface) refuse(code, error, fallback);
  by_markup_.emplace(markup, surface);
  return surface;
}

bool drawable(const std::string& markup) {
  GError* error = nullptr;
  std::string fallback;
  cairo_surface_t* surface = make_recording(markup, error, fallback);
  if (error) g_error_free(error);
  if (!surface) return false;
  cairo_surface_destroy(surface);
  return true;
}

}  // namespace tape::print
