#include "marker_detection.h"

#include <algorithm>
#include <cmath>
#include <opencv2/aruco.hpp>
#include <opencv2/imgproc.hpp>

namespace tape::reading {

namespace {

// Smallest marker side, in pixels, the detector still decodes six bits from.
constexpr double MIN_READABLE_SIDE = 12;
// The first level tried is reduced by halves until its long side is at most this: about a megapixel.
constexpr int COARSE_LONG_SIDE = 1280;
// Markers this large on a level are read there reliably; smaller ones send detection to the next finer level.
constexpr double FOUND_SIDE = 24;
// Each marker is found again on a crop around it, reduced so that its side is between this and twice this:
// large enough for corners exact to a small share of a pixel, whatever stood near it on the coarse level
// (a frame's border 5 mm away merges with a marker of 28 pixels).
constexpr double REFINE_SIDE = 40;
// The crop reaches this share of the marker's side beyond it, short of the neighbours' far edges.
constexpr double REFINE_MARGIN = 0.5;

cv::Mat grey_of(const cv::Mat& image) {
  if (image.channels() == 1) return image;
  cv::Mat grey;
  cv::cvtColor(image, grey, image.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
  return grey;
}

double side_of(const Marker& m) {
  double sum = 0;
  for (int k = 0; k < 4; ++k) sum += cv::norm(m.corners[(k + 1) % 4] - m.corners[k]);
  return sum / 4;
}

double median_side(const std::vector<Marker>& markers) {
  std::vector<double> sides;
  for (const Marker& m : markers) sides.push_back(side_of(m));
  std::nth_element(sides.begin(), sides.begin() + static_cast<std::ptrdiff_t>(sides.size() / 2), sides.end());
  return sides[sides.size() / 2];
}

// `region` of `grey` reduced `factor` times: the region is cut to whole multiples of the factor first, so
// that each pixel of the level covers exactly factor x factor pixels of the image.
cv::Mat reduced(const cv::Mat& grey, cv::Rect region, int factor) {
  region.width -= region.width % factor;
  region.height -= region.height % factor;
  if (factor == 1) return grey(region);
  cv::Mat level;
  cv::resize(grey(region), level, cv::Size(region.width / factor, region.height / factor), 0, 0,
             cv::INTER_AREA);
  return level;
}

// Markers found on a level `factor` times coarser than the image, whose top-left pixel is `origin` of the
// image, in the image's coordinates.
void scale_up(std::vector<Marker>& markers, int factor, cv::Point origin) {
  for (Marker& marker : markers) {
    marker.centre = {};
    for (cv::Point2d& corner : marker.corners) {
      // Pixel x of the level covers pixels factor * x .. factor * (x + 1) of the image.
      corner = (corner + cv::Point2d(0.5, 0.5)) * factor - cv::Point2d(0.5, 0.5) + cv::Point2d(origin);
      marker.centre += corner / 4;
    }
  }
}

// The marker found again on a crop of `grey` around where it was seen; unchanged when it is not found there.
void refine(const cv::Mat& grey, Marker& marker) {
  const double side = side_of(marker);
  int factor = 1;
  while (side / (2 * factor) >= REFINE_SIDE) factor *= 2;
  double left = marker.corners[0].x, right = left, top = marker.corners[0].y, bottom = top;
  for (const cv::Point2d& c : marker.corners) {
    left = std::min(left, c.x);
    right = std::max(right, c.x);
    top = std::min(top, c.y);
    bottom = std::max(bottom, c.y);
  }
  const double margin = REFINE_MARGIN * side;
  const cv::Rect region =
      cv::Rect(cv::Point(static_cast<int>(left - margin), static_cast<int>(top - margin)),
               cv::Point(static_cast<int>(right + margin) + 1, static_cast<int>(bottom + margin) + 1)) &
      cv::Rect(0, 0, grey.cols, grey.rows);
  if (region.width < 2 * factor * MIN_READABLE_SIDE || region.height < 2 * factor * MIN_READABLE_SIDE) return;
  std::vector<Marker> found =
      detect_markers(reduced(grey, region, factor), 0.6 * side / factor, 1.6 * side / factor);
  scale_up(found, factor, region.tl());
  for (const Marker& again : found) {
    if (again.id == marker.id && cv::norm(again.centre - marker.centre) < 0.25 * side) {
      marker = again;
      return;
    }
  }
}

}  // namespace

std::vector<Marker> detect_markers(const cv::Mat& image, double min_side, double max_side) {
  const cv::Mat grey = grey_of(image);
  const double longest = std::max(grey.cols, grey.rows);
  auto params = cv::aruco::DetectorParameters::create();
  // The detector bounds marker perimeters relative to the image's longest side; its default lower bound (3 %)
  // drops every marker of a long strip.
  params->minMarkerPerimeterRate = 4 * min_side / longest;
  params->maxMarkerPerimeterRate = 4 * max_side / longest;
  params->cornerRefinementMethod = cv::aruco::CORNER_REFINE_SUBPIX;
  std::vector<std::vector<cv::Point2f>> corners;
  std::vector<int> ids;
  cv::aruco::detectMarkers(grey, cv::aruco::getPredefinedDictionary(cv::aruco::DICT_6X6_1000), corners, ids,
                           params);
  std::vector<Marker> markers(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    markers[i].id = ids[i];
    for (int k = 0; k < 4; ++k) {
      markers[i].corners[k] = corners[i][k];
      markers[i].centre += markers[i].corners[k] / 4;
    }
  }
  return markers;
}

std::vector<Marker> detect_markers_any_scale(const cv::Mat& image) {
  if (image.empty()) return {};
  const cv::Mat grey = grey_of(image);
  const cv::Rect whole(0, 0, grey.cols, grey.rows);
  int factor = 1;  // pixels of `image` per pixel of the level
  while (std::max(grey.cols, grey.rows) / factor > COARSE_LONG_SIDE &&
         std::min(grey.cols, grey.rows) / (2 * factor) > 2 * MIN_READABLE_SIDE) {
    factor *= 2;
  }
  std::vector<Marker> best;
  int best_factor = 1;
  for (; factor >= 1; factor /= 2) {
    const cv::Mat level = reduced(grey, whole, factor);
    std::vector<Marker> found = detect_markers(
        level, MIN_READABLE_SIDE, std::max(MIN_READABLE_SIDE + 1, 1.0 * std::min(level.cols, level.rows)));
    // A finer level reads what a coarser one saw: it wins unless it reads fewer markers.
    if (!found.empty() && found.size() >= best.size()) {
      best = std::move(found);
      best_factor = factor;
    }
    if (!best.empty() && median_side(best) * best_factor / factor >= FOUND_SIDE) break;
  }
  scale_up(best, best_factor, {0, 0});
  for (Marker& marker : best) refine(grey, marker);
  return best;
}

}  // namespace tape::reading
