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
// Markers this large on a level have their corners found there to a small share of their side; smaller ones
// (their corners blurred into a few pixels) send detection to the next finer level.
constexpr double GOOD_SIDE = 24;

cv::Mat grey_of(const cv::Mat& image) {
  if (image.channels() == 1) return image;
  cv::Mat grey;
  cv::cvtColor(image, grey, image.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
  return grey;
}

double median_side(const std::vector<Marker>& markers) {
  std::vector<double> sides;
  for (const Marker& m : markers) {
    double sum = 0;
    for (int k = 0; k < 4; ++k) sum += cv::norm(m.corners[(k + 1) % 4] - m.corners[k]);
    sides.push_back(sum / 4);
  }
  std::nth_element(sides.begin(), sides.begin() + static_cast<std::ptrdiff_t>(sides.size() / 2), sides.end());
  return sides[sides.size() / 2];
}

// Corners found on a level `factor` times coarser than the image, in the image's coordinates.
void scale_up(std::vector<Marker>& markers, int factor) {
  for (Marker& marker : markers) {
    marker.centre = {};
    for (cv::Point2d& corner : marker.corners) {
      // Pixel x of the level covers pixels factor * x .. factor * (x + 1) of the image.
      corner = (corner + cv::Point2d(0.5, 0.5)) * factor - cv::Point2d(0.5, 0.5);
      marker.centre += corner / 4;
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
  int factor = 1;  // pixels of `image` per pixel of the level
  while (std::max(grey.cols, grey.rows) / factor > COARSE_LONG_SIDE &&
         std::min(grey.cols, grey.rows) / (2 * factor) > 2 * MIN_READABLE_SIDE) {
    factor *= 2;
  }
  std::vector<Marker> best;
  int best_factor = 1;
  for (; factor >= 1; factor /= 2) {
    cv::Mat level = grey;
    if (factor > 1) {
      cv::resize(grey, level, cv::Size(grey.cols / factor, grey.rows / factor), 0, 0, cv::INTER_AREA);
    }
    std::vector<Marker> found = detect_markers(
        level, MIN_READABLE_SIDE, std::max(MIN_READABLE_SIDE + 1, 1.0 * std::min(level.cols, level.rows)));
    // A finer level finds the corners more exactly: it wins unless it reads fewer markers.
    if (!found.empty() && found.size() >= best.size()) {
      best = std::move(found);
      best_factor = factor;
    }
    if (!best.empty() && median_side(best) * best_factor / factor >= GOOD_SIDE) break;
  }
  scale_up(best, best_factor);
  return best;
}

}  // namespace tape::reading
