/*
 * Turns the raw bytes of a photo into an upright 8-bit grey image within the pixel budget. The
 * leading bytes pick the format, the format picks one of three library decoders, and the decoded
 * image is then shrunk if needed and turned by the orientation the decoder returned. Formats that
 * are recognised but have no decoder are refused by name, so the user learns what the file is. The
 * size check at the end is shared with the decoders.
 */
#include "photo_decoding.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <opencv2/imgproc.hpp>
#include <utility>

#include "exif_orientation.h"
#include "failures.h"
#include "photo_decoders.h"
#include "reading_text.h"

namespace tape::reading {

namespace {

// The length test comes first because substr throws when the offset lies past the end; bytes too
// short to hold the text simply do not match.
bool has_at(std::string_view bytes, std::size_t offset, std::string_view text) {
  return bytes.size() >= offset + text.size() && bytes.substr(offset, text.size()) == text;
}

// The ISO base media file's major brand (bytes 8–11 after "ftyp"), or empty.
std::string_view major_brand(std::string_view bytes) {
  // Finding "ftyp" proves only 8 bytes, so the length is tested again before the brand is cut out.
  // An empty brand matches no format.
  return has_at(bytes, 4, "ftyp") && bytes.size() >= 12 ? bytes.substr(8, 4) : std::string_view();
}

const char* format_name(PhotoFormat format) {
  switch (format) {
    case PhotoFormat::avif:
      return "AVIF";
    case PhotoFormat::webp:
      return "WebP";
    case PhotoFormat::tiff:
      return "TIFF";
    case PhotoFormat::bmp:
      return "BMP";
    case PhotoFormat::gif:
      return "GIF";
    default:
      return "";
  }
}

// Shrunk with area averaging to fit the pixel budget, its shape kept.
cv::Mat within_budget(cv::Mat image) {
  const double pixels = static_cast<double>(image.cols) * image.rows;
  if (pixels <= PHOTO_PIXEL_BUDGET) return image;
  // The square root spreads the reduction over both sides. 10000 x 8000 is 80 million pixels, so
  // the scale is about 0.894 and the result 8944 x 7155, just under 64 million.
  const double scale = std::sqrt(PHOTO_PIXEL_BUDGET / pixels);
  const cv::Size size(std::max(1, static_cast<int>(image.cols * scale)),
                      std::max(1, static_cast<int>(image.rows * scale)));
  cv::Mat smaller;
  cv::resize(image, smaller, size, 0, 0, cv::INTER_AREA);
  return smaller;
}

detail::DecodedPhoto decode(std::string_view bytes, std::stop_token stop) {
  const PhotoFormat format = photo_format(bytes);
  switch (format) {
    case PhotoFormat::jpeg:
      return detail::decode_jpeg(bytes, stop);
    case PhotoFormat::png:
      return detail::decode_png(bytes, stop);
    case PhotoFormat::heif:
      return detail::decode_heif(bytes, stop);
    case PhotoFormat::unknown:
      throw GeneralFailure(photo_format_unknown_text());
    default:
      throw GeneralFailure(photo_format_unsupported_text(format_name(format)));
  }
}

}  // namespace

PhotoFormat photo_format(std::string_view bytes) {
  if (has_at(bytes, 0, "\xFF\xD8\xFF")) return PhotoFormat::jpeg;
  if (has_at(bytes, 0, "\x89PNG\r\n\x1A\n")) return PhotoFormat::png;
  const std::string_view brand = major_brand(bytes);
  if (brand == "avif" || brand == "avis") return PhotoFormat::avif;
  for (const std::string_view heif : {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"}) {
    if (brand == heif) return PhotoFormat::heif;
  }
  if (has_at(bytes, 0, "RIFF") && has_at(bytes, 8, "WEBP")) return PhotoFormat::webp;
  // The lengths are given because both signatures contain a zero byte, at which a plain literal
  // would be cut off.
  if (has_at(bytes, 0, std::string_view("II*\0", 4)) || has_at(bytes, 0, std::string_view("MM\0*", 4))) {
    return PhotoFormat::tiff;
  }
  if (has_at(bytes, 0, "BM")) return PhotoFormat::bmp;
  if (has_at(bytes, 0, "GIF87a") || has_at(bytes, 0, "GIF89a")) return PhotoFormat::gif;
  return PhotoFormat::unknown;
}

cv::Mat decode_photo_bytes(std::string_view bytes, std::stop_token stop) {
  if (stop.stop_requested()) throw GenerationStopped();
  try {
    detail::DecodedPhoto photo = decode(bytes, stop);
    if (stop.stop_requested()) throw GenerationStopped();
    // Shrinking before turning leaves fewer pixels to move.
    return upright(within_budget(std::move(photo.image)), photo.orientation);
  } catch (const std::bad_alloc&) {
    throw GeneralFailure(PHOTO_OUT_OF_MEMORY_TEXT);
  } catch (const cv::Exception&) {
    // OpenCV fails only to allocate here; its own text is English.
    throw GeneralFailure(PHOTO_OUT_OF_MEMORY_TEXT);
  }
}

namespace detail {

void check_declared_size(std::int64_t width, std::int64_t height) {
  if (width <= 0 || height <= 0) throw GeneralFailure(DAMAGED_PHOTO_TEXT);
  // Dividing avoids overflow in width × height, and height is already known to be positive. For a
  // height of 10,000 the largest width accepted is 25,000.
  if (width > MAX_PHOTO_PIXELS / height) throw GeneralFailure(photo_too_many_pixels_text(width, height));
}

}  // namespace detail

}  // namespace tape::reading
