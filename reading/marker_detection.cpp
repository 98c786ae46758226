#include "marker_detection.h"

#include <algorithm>
#include <cmath>
#include <opencv2/aruco.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>

#include "grey_image.h"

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

// The marker of code `id` (any code for -1) found on a crop of `grey` around `corners`, where a marker was
// seen or is expected: the crop reduced only so far that the marker's side stays above REFINE_SIDE, or
// enlarged to reach it, for exact corners whatever stood near it on a coarser level.
std::optional<Marker> found_near(const cv::Mat& grey, const std::array<cv::Point2d, 4>& corners, int id) {
  Marker seen;
  seen.id = id;
  seen.corners = corners;
  for (const cv::Point2d& c : corners) seen.centre += c / 4;
  const double side = side_of(seen);
  if (!(side >= MIN_READABLE_SIDE / 2)) return std::nullopt;
  int factor = 1;
  while (side / (2 * factor) >= REFINE_SIDE) factor *= 2;
  double left = corners[0].x, right = left, top = corners[0].y, bottom = top;
  for (const cv::Point2d& c : corners) {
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
  std::vector<Marker> found;
  if (side < REFINE_SIDE) {
    // A small marker is found on its crop enlarged: the corners of cells a few pixels wide come out closer
    // to the truth than on the crop as it is.
    if (region.width < MIN_READABLE_SIDE / 2 || region.height < MIN_READABLE_SIDE / 2) return std::nullopt;
    const int enlarge = static_cast<int>(std::ceil(REFINE_SIDE / side));
    cv::Mat larger;
    cv::resize(grey(region), larger, cv::Size(), enlarge, enlarge, cv::INTER_CUBIC);
    found = detect_markers(larger, 0.6 * side * enlarge, 1.6 * side * enlarge);
    for (Marker& again : found) {
      again.centre = {};
      for (cv::Point2d& corner : again.corners) {
        corner =
            (corner + cv::Point2d(0.5, 0.5)) / enlarge - cv::Point2d(0.5, 0.5) + cv::Point2d(region.tl());
        again.centre += corner / 4;
      }
    }
  } else {
    if (region.width < 2 * factor * MIN_READABLE_SIDE || region.height < 2 * factor * MIN_READABLE_SIDE) {
      return std::nullopt;
    }
    found = detect_markers(reduced(grey, region, factor), 0.6 * side / factor, 1.6 * side / factor);
    scale_up(found, factor, region.tl());
  }
  for (const Marker& again : found) {
    if ((id < 0 || again.id == id) && cv::norm(again.centre - seen.centre) < 0.25 * side) return again;
  }
  return std::nullopt;
}

// The marker found again around where it was seen; unchanged when it is not found there.
void refine(const cv::Mat& grey, Marker& marker) {
  if (std::optional<Marker> again = found_near(grey, marker.corners, marker.id)) marker = *again;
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
  // Small and blurred markers: each cell sampled at 8 x 8 pixels from its inner part (its rim, which blur
  // mixes with the neighbours, left out), and a bit more corrected. A marker read as the wrong code still
  // has to fit the code book's sequence with its neighbours, which a misread never does.
  params->perspectiveRemovePixelPerCell = 8;
  params->perspectiveRemoveIgnoredMarginPerCell = 0.2;
  params->errorCorrectionRate = 0.8;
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

std::vector<Marker> detect_markers_near(const cv::Mat& image,
                                        const std::vector<std::array<cv::Point2d, 4>>& where) {
  std::vector<Marker> found;
  if (image.empty()) return found;
  const cv::Mat grey = grey_of(image);
  for (const auto& corners : where) {
    if (std::optional<Marker> marker = found_near(grey, corners, -1)) found.push_back(*marker);
  }
  return found;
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
