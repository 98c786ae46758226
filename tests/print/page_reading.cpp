/*
 * Finds dark marks on a line of grey pixels to a fraction of a pixel, and measures a scale check
 * by sampling such a line beside its bar and taking the distance between the two marks found.
 */
#include "page_reading.h"

#include <cstdio>

namespace tape::print_testing {

std::string mm(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

std::vector<double> dark_runs(const std::vector<std::uint8_t>& line) {
  std::vector<double> middles;
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] >= 128) {
      ++i;
      continue;
    }
    std::size_t begin = i;
    while (i < line.size() && line[i] < 128) ++i;
    std::size_t end = i;
    // One lighter pixel on each side joins the run, so a blurred edge shifts the centre: 255, 155,
    // 55, 255 gives (100*1 + 200*2) / 300 = 1.67, not 2.
    if (begin > 0) --begin;
    if (end < line.size()) ++end;
    double weight = 0;
    double sum = 0;
    for (std::size_t k = begin; k < end; ++k) {
      const double dark = 255.0 - line[k];
      weight += dark;
      sum += dark * static_cast<double>(k);
    }
    // The weight is never zero, as a run holds at least one pixel below 128.
    middles.push_back(sum / weight);
  }
  return middles;
}

double bar_length(const cv::Mat& image, const ScaleCheck& check, int dpi) {
  const double mm_per_px = 25.4 / dpi;
  const Point along{(check.bar.to.x - check.bar.from.x) / check.length_mm,
                    (check.bar.to.y - check.bar.from.y) / check.length_mm};
  const Point reach{check.end_marks[0].to.x - check.bar.from.x, check.end_marks[0].to.y - check.bar.from.y};
  const double reach_length = std::hypot(reach.x, reach.y);
  const Point side{0.45 * reach.x / reach_length, 0.45 * reach.y / reach_length};
  std::vector<std::uint8_t> line;
  for (double u = -1; u <= check.length_mm + 1; u += mm_per_px) {
    const double x = check.bar.from.x + along.x * u + side.x;
    const double y = check.bar.from.y + along.y * u + side.y;
    line.push_back(image.at<std::uint8_t>(static_cast<int>(std::lround(y / mm_per_px)),
                                          static_cast<int>(std::lround(x / mm_per_px))));
  }
  const std::vector<double> marks = dark_runs(line);
  // The 1 mm lead-in cancels in the difference; any count of marks but two gives 0.
  return marks.size() == 2 ? (marks[1] - marks[0]) * mm_per_px : 0;
}

}  // namespace tape::print_testing
