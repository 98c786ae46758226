#include "print_check.h"

#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <cmath>
#include <memory>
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
constexpr double PLACE_TOLERANCE_MM = 2;

double pixels(double mm) { return mm / MM_PER_INCH * READ_BACK_DPI; }

// The page as 8-bit grey, white paper.
cv::Mat render(const poppler::document& document, int index, const std::filesystem::path& pdf) {
  const std::unique_ptr<poppler::page> page(document.create_page(index));
  if (!page)
    throw GeneralFailure("无法读取打印文件 " + path_text(pdf) + " 的第 " + std::to_string(index + 1) + " 页");
  poppler::page_renderer renderer;
  renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
  renderer.set_paper_color(0xffffffff);
  const poppler::image image = renderer.render_page(page.get(), READ_BACK_DPI, READ_BACK_DPI);
  if (!image.is_valid() || image.format() != poppler::image::format_argb32) {
    throw GeneralFailure("无法绘制打印文件 " + path_text(pdf) + " 的第 " + std::to_string(index + 1) + " 页");
  }
  const cv::Mat argb(image.height(), image.width(), CV_8UC4, const_cast<char*>(image.const_data()),
                     static_cast<std::size_t>(image.bytes_per_row()));
  cv::Mat grey;
  cv::cvtColor(argb, grey, cv::COLOR_BGRA2GRAY);
  return grey;
}

}  // namespace

ReadBack read_back_print_file(const std::filesystem::path& pdf, const DocumentLayout& layout,
                              const CodeRows& columns, const print::Paper& paper, JobProgress* progress,
                              std::stop_token stop) {
  const std::string bytes = read_file(pdf);
  const std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  if (!document || document->is_locked()) throw GeneralFailure("无法读取打印文件 " + path_text(pdf));
  const print::PrintPlan plan(layout, paper);
  if (document->pages() != plan.page_count()) {
    throw GeneralFailure("打印文件 " + path_text(pdf) + " 有 " + std::to_string(document->pages()) +
                         " 页，应有 " + std::to_string(plan.page_count()) + " 页");
  }
  if (progress) progress->add_work(plan.page_count(), JobStep::read_back);
  ReadBack result;
  const double side = pixels(CELL_MM);
  for (std::int64_t index = 0; index < plan.page_count(); ++index) {
    if (stop.stop_requested()) throw GenerationStopped();
    const cv::Mat page = render(*document, static_cast<int>(index), pdf);
    const std::vector<reading::Marker> markers = reading::detect_markers(page, 0.7 * side, 1.3 * side);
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
    if (progress) progress->add_done(1, JobStep::read_back);
  }
  return result;
}

}  // namespace tape::repair
