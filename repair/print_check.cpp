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

namespace tape::repair {

namespace {

constexpr double MM_PER_INCH = 25.4;
constexpr double POINTS_PER_INCH = 72;
constexpr double PLACE_TOLERANCE_MM = 2;
// A page is rasterised in bands across its whole width of at most this many pixels (4 bytes each, and the
// detector's copies of a band in grey), so that a roll page metres long costs what an office sheet does.
constexpr std::int64_t BAND_PIXELS = 16 << 20;
// Bands overlap by this much, so that every marker lies whole in a band and clear of its edges: a marker is
// taken from the band whose middle part (all but half the overlap at each inner edge) holds its centre.
constexpr double BAND_OVERLAP_MM = 25;
static_assert(BAND_OVERLAP_MM / 2 > CELL_MM / 2 + PLACE_TOLERANCE_MM, "a marker fits in half the overlap");

double pixels(double mm) { return mm / MM_PER_INCH * READ_BACK_DPI; }

// poppler reports what it finds wrong in a file on standard error unless told otherwise; the read-back says
// in its own words what failed.
void silence_poppler() {
  static std::once_flag silenced;
  std::call_once(silenced,
                 [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

// Rows `first` to `first + rows` of the page at READ_BACK_DPI, as 8-bit grey on white paper.
cv::Mat render_band(const poppler::page& page, int index, int width, int first, int rows,
                    const std::filesystem::path& pdf) {
  poppler::page_renderer renderer;
  renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
  renderer.set_paper_color(0xffffffff);
  const poppler::image image =
      renderer.render_page(&page, READ_BACK_DPI, READ_BACK_DPI, 0, first, width, rows);
  if (!image.is_valid() || image.format() != poppler::image::format_argb32) {
    throw GeneralFailure("无法绘制打印文件 " + path_text(pdf) + " 的第 " + std::to_string(index + 1) + " 页");
  }
  const cv::Mat argb(image.height(), image.width(), CV_8UC4, const_cast<char*>(image.const_data()),
                     static_cast<std::size_t>(image.bytes_per_row()));
  cv::Mat grey;
  cv::cvtColor(argb, grey, cv::COLOR_BGRA2GRAY);
  return grey;
}

// The markers of page `index`, with their centres in the page's pixels at READ_BACK_DPI, found band by band.
std::vector<reading::Marker> page_markers(const poppler::document& document, int index,
                                          const std::filesystem::path& pdf, const std::stop_token& stop) {
  const std::unique_ptr<poppler::page> page(document.create_page(index));
  if (!page)
    throw GeneralFailure("无法读取打印文件 " + path_text(pdf) + " 的第 " + std::to_string(index + 1) + " 页");
  const poppler::rectf box = page->page_rect(poppler::media_box);
  const int width = static_cast<int>(std::ceil(box.width() / POINTS_PER_INCH * READ_BACK_DPI));
  const int height = static_cast<int>(std::ceil(box.height() / POINTS_PER_INCH * READ_BACK_DPI));
  const int overlap = static_cast<int>(std::ceil(pixels(BAND_OVERLAP_MM)));
  // Paper is at most 5080 mm wide (a PDF page's limit): a band of twice the overlap stays within the budget.
  const int band = std::max(2 * overlap + 1, static_cast<int>(BAND_PIXELS / std::max(width, 1)));
  const double side = pixels(CELL_MM);
  std::vector<reading::Marker> markers;
  for (int first = 0; first < height; first += band - overlap) {
    if (stop.stop_requested()) throw GenerationStopped();
    const int rows = std::min(band, height - first);
    const bool last = first + rows >= height;
    const double keep_from = first == 0 ? 0 : first + overlap / 2.0;
    const double keep_to = last ? height : first + rows - overlap / 2.0;
    const cv::Mat grey = render_band(*page, index, width, first, rows, pdf);
    for (reading::Marker marker : reading::detect_markers(grey, 0.7 * side, 1.3 * side)) {
      const cv::Point2d shift(0, first);
      marker.centre += shift;
      for (cv::Point2d& corner : marker.corners) corner += shift;
      if (marker.centre.y >= keep_from && marker.centre.y < keep_to) markers.push_back(marker);
    }
    if (last) break;
  }
  return markers;
}

}  // namespace

ReadBack read_back_print_file(const std::filesystem::path& pdf, const DocumentLayout& layout,
                              const CodeRows& columns, const print::Paper& paper, std::stop_token stop) {
  silence_poppler();
  const std::string bytes = read_file(pdf);
  const std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  if (!document || document->is_locked()) throw GeneralFailure("无法读取打印文件 " + path_text(pdf));
  const print::PrintPlan plan(layout, paper);
  if (document->pages() != plan.page_count()) {
    throw GeneralFailure("打印文件 " + path_text(pdf) + " 有 " + std::to_string(document->pages()) +
                         " 页，应有 " + std::to_string(plan.page_count()) + " 页");
  }
  ReadBack result;
  for (std::int64_t index = 0; index < plan.page_count(); ++index) {
    const std::vector<reading::Marker> markers = page_markers(*document, static_cast<int>(index), pdf, stop);
    for (const print::Strip& strip : plan.page(index).strips) {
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
            throw GeneralFailure("打印文件 " + path_text(pdf) + " 读回时第 " + std::to_string(column + 1) +
                                 " 列" + (row == 0 ? "上" : "下") + "格应为码 " + std::to_string(expected) +
                                 (found < 0 ? "，却读不出" : "，却读成码 " + std::to_string(found)));
          }
        }
        ++result.columns;
      }
    }
    ++result.pages;
  }
  return result;
}

}  // namespace tape::repair
