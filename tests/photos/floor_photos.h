// Test support: photos of a drawn stretch of tape as a technician takes them on site. The strip lies on a
// floor the way hands lay it: round a curve, through a smooth bend in the floor's plane, over a hump; a phone
// sees it from a height at a slant, through a lens with barrel distortion. Each photo comes with the exact
// place in it of every tape point, to check what a reader fits. Pure functions; safe from any thread.
#pragma once

#include <functional>
#include <opencv2/core.hpp>
#include <optional>

#include "tape_photos.h"

namespace tape::test_photos {

// How the strip lies, in millimetres of the floor.
struct Lay {
  // Laid round a circle of this radius (0: straight), its middle where the camera aims.
  double curve_radius_mm = 0;
  // A smooth bend in the floor's plane: the strip turns, over its middle half, with curvature rising to 1 /
  // this radius and back (0: none).
  double bend_radius_mm = 0;
  // A hump of the floor under the strip, across it: a raised cosine this high and long, its start this share
  // of the strip's length along it.
  double hump_height_mm = 0;
  double hump_length_mm = 80;
  double hump_at = 0.5;
};

// A phone camera: a pinhole with radial distortion x_d = x (1 + k1 r^2) in coordinates normalised by the
// focal length (OpenCV's k1), the principal point at the frame's middle.
struct PhoneCamera {
  cv::Size size{4000, 3000};
  double focal_px = 2900;  // a phone's main camera: about 69 degrees across a 4000 px frame
  double k1 = 0;           // barrel distortion is negative
  // Its optical axis this many degrees from the vertical, looking this many degrees from the strip's own
  // direction at its middle (0: along the strip, 90: across it), turned about that axis.
  double tilt_degrees = 0;
  double facing_degrees = 90;
  double roll_degrees = 0;
  // Standing over the floor at this height (the strip's middle then where the axis meets the floor), or,
  // when 0, as near as lets the strip span `fill` of the frame's width or height, whichever is reached
  // first.
  double height_mm = 0;
  double fill = 0.85;
  // Where the axis meets the floor: the strip's middle moved this far across the strip (toward its top
  // edge): the strip away from the frame's middle, where the lens bends it most.
  double aim_across_mm = 0;
  // Afterwards, as Camera does them.
  double blur = 0;
  double noise = 0;
  double uneven_light = 0;
  int jpeg_quality = 0;
  std::uint64_t seed = 1;
};

struct FloorPhoto {
  cv::Mat image;  // 8-bit grey
  // Where the tape point (u, v), in millimetres as DrawnTape's, stands in the photo; nullopt where the
  // camera does not see it.
  std::function<std::optional<cv::Point2d>(double u, double v)> tape_point;
  // Photo pixels per millimetre of tape along it at (u, v): how fine the photo shows it there.
  [[nodiscard]] double px_per_mm(double u, double v) const;
};

// The strip `tape` laid as `lay` says on a floor of grey concrete, photographed by `camera`.
[[nodiscard]] FloorPhoto photograph_laid(const DrawnTape& tape, const Lay& lay, const PhoneCamera& camera);

}  // namespace tape::test_photos
