// Finding a code tape's markers in an image: the DICT_6X6_1000 markers whose id is the code number, with
// their corners in the image's pixels. Pure functions of their arguments; safe to call from several threads
// at once.
#pragma once

#include <array>
#include <opencv2/core.hpp>
#include <vector>

namespace tape::reading {

struct Marker {
  int id = -1;  // the code number: a page's marker id is its code number
  // In the image's pixel coordinates (a pixel's centre at whole numbers): the marker's own top-left,
  // top-right, bottom-right and bottom-left corners, and their mean.
  std::array<cv::Point2d, 4> corners;
  cv::Point2d centre;
};

// The markers of `image` (8-bit grey, BGR or BGRA) whose side lies between min_side and max_side pixels,
// corners refined to sub-pixel accuracy. Markers touching the image's edge are not reported.
// REQUIRES: 0 < min_side < max_side.
[[nodiscard]] std::vector<Marker> detect_markers(const cv::Mat& image, double min_side, double max_side);

// For images of unknown scale, such as photos: detects on a copy reduced to about a megapixel first, where
// the markers of a photo of a dozen columns are large enough to read and detection is quick; when that finds
// no markers, or only small ones (under 24 pixels), on copies twice as fine, up to the image itself, keeping
// the finest level that reads the most markers. Then each marker is found again on a crop around it, reduced
// only so far that its side stays above 40 pixels, for exact corners. Corners are given in the coordinates
// of `image`. An empty image gives no markers.
[[nodiscard]] std::vector<Marker> detect_markers_any_scale(const cv::Mat& image);

// The markers of `image` found where markers are expected: for each quad of corners (a marker's top-left,
// top-right, bottom-right and bottom-left, as Marker::corners), a marker of any code found on a crop around
// it, enlarged when it is small, standing within a quarter of its side of where it is expected. For the
// markers a first look missed, once the strip's place in the photo is known.
[[nodiscard]] std::vector<Marker> detect_markers_near(const cv::Mat& image,
                                                      const std::vector<std::array<cv::Point2d, 4>>& where);

}  // namespace tape::reading
