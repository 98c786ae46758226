#include "drawing_recordings.h"

#include <librsvg/rsvg.h>

#include <cmath>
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

// The drawing of `handle` in `viewport`, recorded into a surface bounded by `box` (unbounded when null).
cairo_surface_t* render(std::int32_t code, RsvgHandle* handle, const RsvgRectangle& viewport,
                        const cairo_rectangle_t* box) {
  cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, box);
  cairo_t* cr = cairo_create(surface);
  GError* error = nullptr;
  const gboolean drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (!drawn || status != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    refuse(code, error, cairo_status_to_string(status));
  }
  return surface;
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

cairo_surface_t* DrawingRecordings::recording(std::int32_t code, const std::string& markup) {
  const auto found = by_markup_.find(markup);
  if (found != by_markup_.end()) return found->second;

  const std::string document = standalone_svg(markup);
  GError* error = nullptr;
  const auto unref = [](RsvgHandle* handle) { g_object_unref(handle); };
  const std::unique_ptr<RsvgHandle, decltype(unref)> handle(
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(document.data()), document.size(), &error),
      unref);
  if (!handle) refuse(code, error, "librsvg 无法读取");
  rsvg_handle_set_dpi(handle.get(), 96);
  const auto [width, height] = drawing_size_mm(handle.get());

  // Unbounded first: a bounded recording gives each of its operations a clip of its own, and cairo hands
  // clips out from one pool for the whole process, which threads writing PDFs at once then fight over on
  // every cell. Ink extents come in whole units, hence micrometres.
  const RsvgRectangle viewport{0, 0, width * RECORDING_UNITS_PER_MM, height * RECORDING_UNITS_PER_MM};
  cairo_surface_t* surface = render(code, handle.get(), viewport, nullptr);
  double x = 0, y = 0, ink_width = 0, ink_height = 0;
  cairo_recording_surface_ink_extents(surface, &x, &y, &ink_width, &ink_height);
  if (x < 0 || y < 0 || x + ink_width > std::ceil(viewport.width) ||
      y + ink_height > std::ceil(viewport.height)) {
    // A drawing that reaches beyond its box is cut at the box, as a browser shows an inline svg.
    cairo_surface_destroy(surface);
    const cairo_rectangle_t box{0, 0, viewport.width, viewport.height};
    surface = render(code, handle.get(), viewport, &box);
  }
  by_markup_.emplace(markup, surface);
  return surface;
}

}  // namespace tape::print
