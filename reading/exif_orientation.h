// The orientation a camera records in a photo's EXIF data, read by a small parser bounded by the data it is
// given, and applied. Pure functions; safe from any thread.
#pragma once

#include <opencv2/core.hpp>
#include <string_view>

namespace tape::reading {

// The orientation tag (1–8) of IFD 0 in `tiff`, EXIF data as a TIFF structure ("II*\0" or "MM\0*" first; a
// leading "Exif\0\0" is skipped). 1 (upright) when there is none or the data is damaged.
[[nodiscard]] int exif_orientation(std::string_view tiff);

// The TIFF structure of the first EXIF segment (APP1 "Exif\0\0") of a JPEG, or empty. Looks only at the
// segments before the first scan.
[[nodiscard]] std::string_view jpeg_exif(std::string_view jpeg);

// `image` as it is seen upright when stored with EXIF orientation `orientation` (2–8 mirror and turn it;
// anything else leaves it as it is).
[[nodiscard]] cv::Mat upright(const cv::Mat& image, int orientation);

}  // namespace tape::reading
