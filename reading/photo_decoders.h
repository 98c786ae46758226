// The decoders behind decode_photo_bytes, one library each; private to reading/. Each checks the declared
// size against the limits of photo_decoding.h before it decodes, throws GeneralFailure with a reason of
// reading_text.h, keeps its library silent and looks at `stop` where its library lets it.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <stop_token>
#include <string_view>

namespace tape::reading::detail {

struct DecodedPhoto {
  cv::Mat image;        // 8-bit grey
  int orientation = 1;  // EXIF orientation still to apply (1: upright as decoded)
};

// JPEG (libjpeg-turbo), decoded at the largest M/8 of its size that fits the pixel budget.
[[nodiscard]] DecodedPhoto decode_jpeg(std::string_view bytes, std::stop_token stop);

// PNG (libpng) at its own size.
[[nodiscard]] DecodedPhoto decode_png(std::string_view bytes, std::stop_token stop);

// HEIC/HEIF (libheif) at its own size, its rotation and mirroring applied.
[[nodiscard]] DecodedPhoto decode_heif(std::string_view bytes, std::stop_token stop);

// Throws GeneralFailure (photo_too_many_pixels_text) when width × height is above MAX_PHOTO_PIXELS, or either
// is not positive (DAMAGED_PHOTO_TEXT).
void check_declared_size(std::int64_t width, std::int64_t height);

}  // namespace tape::reading::detail
