#include "print_check.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "failures.h"
#include "file_system.h"
#include "marker_detection.h"
#include "print_geometry.h"
#include "print_layout.h"
#include "repair_text.h"

namespace tape::repair {

namespace {

constexpr double PLACE_TOLERANCE_MM = 2;
// Only the part of a page around each strip's cells is rasterised, with this much paper around them (the
// marker's white surround and the tolerance of its place), since nothing else there is read. A strip's part
// is some 55 mm across and at most 5080 mm long (a PDF page's longest side): at READ_BACK_DPI at most about
// 10 megapixels, 40 MB as poppler draws it, however wide the roll or long its page.
constexpr double STRIP_ROOM_MM = 10;

double pixels(double mm) { return mm / MM_PER_INCH * READ_BACK_DPI; }

// poppler reports what it finds wrong in a file on standard error unless told otherwise; the read-back says
// in its own words what failed.
void silence_poppler() {
  static std::once_flag silenced;
  std::call_once(silenced,
                 [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

// A rectangle of the page's pixels at READ_BACK_DPI.
struct PixelBox {
  int x = 0, y = 0, width = 0, height = 0;
};

// The box around the cells of `strip`, within the page.
PixelBox cells_box(const print::Strip& strip, int page_width, int page_height) {
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (const std::int64_t column : {strip.first_column, strip.end_column - 1}) {
    for (int row = 0; row < 2; ++row) {
      const print::Point centre = strip.cell_centre(column, row);
      left = std::min(left, centre.x);
      right = std::max(right, centre.x);
      top = std::min(top, centre.y);
      bottom = std::max(bottom, centre.y);
    }
  }
  const double room = CELL_MM / 2 + STRIP_ROOM_MM;
  PixelBox box;
  box.x = std::clamp(static_cast<int>(std::floor(pixels(left - room))), 0, page_width);
  box.y = std::clamp(static_cast<int>(std::floor(pixels(top - room))), 0, page_height);
  box.width = std::clamp(static_cast<int>(std::ceil(pixels(right + room))), 0, page_width) - box.x;
  box.height = std::clamp(static_cast<int>(std::ceil(pixels(bottom + room))), 0, page_height) - box.y;
  return box;
}

// `box` of the page at READ_BACK_DPI, as 8-bit grey on white paper.
cv::Mat render(const poppler::page& page, int index, const PixelBox& box, const std::filesystem::path& pdf) {
  poppler::page_renderer renderer;
  renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
  renderer.set_paper_color(0xffffffff);
  const poppler::image image =
      renderer.render_page(&page, READ_BACK_DPI, READ_BACK_DPI, box.x, box.y, box.width, box.height);
  if (!image.is_valid() || image.format() != poppler::image::format_argb32) {
    throw GeneralFailure(cannot_render_page_text(path_text(pdf), index + 1));
  }
  const cv::Mat argb(image.height(), image.width(), CV_8UC4, const_cast<char*>(image.const_data()),
                     static_cast<std::size_t>(image.bytes_per_row()));
  cv::Mat grey;
  cv::cvtColor(argb, grey, cv::COLOR_BGRA2GRAY);
  return grey;
}

// The markers around the strips of the page `planned`, with their centres in the page's pixels.
std::vector<reading::Marker> page_markers(const poppler::document& document, const print::PrintPage& planned,
                                          const std::filesystem::path& pdf, const std::stop_token& stop) {
  const int index = static_cast<int>(planned.index);
  const std::unique_ptr<poppler::page> page(document.create_page(index));
  if (!page) throw GeneralFailure(cannot_read_page_text(path_text(pdf), index + 1));
  const poppler::rectf size = page->page_rect(poppler::media_box);
  const int width = static_cast<int>(std::ceil(size.width() / POINTS_PER_INCH * READ_BACK_DPI));
  const int height = static_cast<int>(std::ceil(size.height() / POINTS_PER_INCH * READ_BACK_DPI));
  const double side = pixels(CELL_MM);
  std::vector<reading::Marker> markers;
  for (const print::Strip& strip : planned.strips) {
    if (stop.stop_requested()) throw GenerationStopped();
    const PixelBox box = cells_box(strip, width, height);
    if (box.width <= 0 || box.height <= 0) continue;
    const cv::Point2d shift(box.x, box.y);
    for (reading::Marker marker :
         reading::detect_markers(render(*page, index, box, pdf), 0.7 * side, 1.3 * side)) {
      marker.centre += shift;
      for (cv::Point2d& corner : marker.corners) corner += shift;
      markers.push_back(marker);
    }
  }
  return markers;
}

}  // namespace

ReadBack read_back_print_file(const std::filesystem::path& pdf, const DocumentLayout& layout,
                              const CodeRows& columns, const print::Paper& paper, JobProgress* progress,
                              std::stop_token stop) {
  silence_poppler();
  const std::string bytes = read_file(pdf);
  const std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  if (!document || document->is_locked()) throw GeneralFailure(cannot_read_print_file_text(path_text(pdf)));
  const print::PrintPlan plan(layout, paper);
  if (document->pages() != plan.page_count()) {
    throw GeneralFailure(page_count_text(path_text(pdf), document->pages(), plan.page_count()));
  }
  if (progress) progress->add_work(plan.page_count(), JobStep::read_back);
  ReadBack result;
  for (std::int64_t index = 0; index < plan.page_count(); ++index) {
    const print::PrintPage page = plan.page(index);
    const std::vector<reading::Marker> markers = page_markers(*document, page, pdf, stop);
    for (const print::Strip& strip : page.strips) {
      for (std::int64_t column = strip.first_column; column < strip.end_column; ++column) {
        for (int row = 0; row < 2; ++row) {
          const std::int32_t expected =
              (row == 0 ? columns.row1 : columns.row2)[static_cast<std::size_t>(column)];
          const print::Point centre = strip.cell_centre(column, row);
          const cv::Point2d at(pixels(centre.x), pixels(centre.y));
          int found = -1;
          for (const reading::Marker& marker : markers) {
            if (cv::norm(marker.centre - at) <= pixels(PLACE_TOLERANCE_MM)) found = marker.id;
          }
          if (found != expected) {
            throw GeneralFailure(misread_cell_text(path_text(pdf), column + 1, row, expected, found));
          }
        }
        ++result.columns;
      }
    }
    ++result.pages;
    if (progress) progress->add_done(1, JobStep::read_back);
  }
  return result;
}

}  // namespace tape::repair
