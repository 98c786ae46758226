// HEIC/HEIF through libheif: the primary image, its rotation and mirroring applied by libheif, its luma
// plane taken as grey. libheif 1.15 cannot stop a decode part-way nor decode smaller, so HEIC/HEIF has a
// pixel limit of its own, which bounds both the time and the memory of a decode.
#include <libheif/heif.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <opencv2/imgproc.hpp>

#include "failures.h"
#include "photo_decoders.h"
#include "photo_decoding.h"
#include "reading_text.h"

namespace tape::reading::detail {

namespace {

struct ContextFree {
  void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease {
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageRelease {
  void operator()(heif_image* image) const { heif_image_release(image); }
};
struct OptionsFree {
  void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

// True when the file's last top-level box reaches beyond its end: the file was cut short. libheif says so
// only for some cuts (others leave a box it needs missing), so the boxes' own sizes tell.
bool cut_short(std::string_view bytes) {
  const auto number = [&](std::size_t at, std::size_t length) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < length; ++i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
  };
  std::uint64_t at = 0;
  while (at < bytes.size()) {
    if (bytes.size() - at < 8) return true;
    std::uint64_t size = number(static_cast<std::size_t>(at), 4);
    if (size == 1) {  // a 64-bit size follows the type
      if (bytes.size() - at < 16) return true;
      size = number(static_cast<std::size_t>(at + 8), 8);
    } else if (size == 0) {  // the box runs to the end of the file
      return false;
    }
    if (size < 8) return false;  // damaged, not cut
    if (size > bytes.size() - at) return true;
    at += size;
  }
  return false;
}

[[noreturn]] void fail(const heif_error& error, std::string_view bytes) {
  if (error.subcode == heif_suberror_Security_limit_exceeded)
    throw GeneralFailure(HEIF_CANVAS_TOO_LARGE_TEXT);
  if (error.code == heif_error_Memory_allocation_error) throw GeneralFailure(PHOTO_OUT_OF_MEMORY_TEXT);
  if (error.subcode == heif_suberror_End_of_data || cut_short(bytes))
    throw GeneralFailure(TRUNCATED_PHOTO_TEXT);
  if (error.code == heif_error_Unsupported_feature || error.code == heif_error_Unsupported_filetype) {
    throw GeneralFailure(HEIF_CODING_UNSUPPORTED_TEXT);
  }
  throw GeneralFailure(DAMAGED_PHOTO_TEXT);
}

void check(const heif_error& error, std::string_view bytes) {
  if (error.code != heif_error_Ok) fail(error, bytes);
}

// The grey plane: luma as it is, or 16-bit storage of a deeper luma cut to its top 8 bits.
cv::Mat grey_plane(const heif_image* image, heif_channel channel, int width, int height) {
  int stride = 0;
  const std::uint8_t* plane = heif_image_get_plane_readonly(image, channel, &stride);
  const int bits = heif_image_get_bits_per_pixel_range(image, channel);
  if (plane == nullptr || bits < 1 || bits > 16) throw GeneralFailure(DAMAGED_PHOTO_TEXT);
  cv::Mat grey(height, width, CV_8UC1);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = plane + static_cast<std::ptrdiff_t>(y) * stride;
    if (bits <= 8) {
      std::memcpy(grey.ptr(y), row, static_cast<std::size_t>(width));
    } else {
      for (int x = 0; x < width; ++x) {
        std::uint16_t value;
        std::memcpy(&value, row + 2 * x, sizeof value);
        grey.at<std::uint8_t>(y, x) = static_cast<std::uint8_t>(value >> (bits - 8));
      }
    }
  }
  return grey;
}

}  // namespace

DecodedPhoto decode_heif(std::string_view bytes, std::stop_token stop) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { heif_init(nullptr); });

  const std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
  if (!context) throw GeneralFailure(PHOTO_OUT_OF_MEMORY_TEXT);
  check(heif_context_read_from_memory_without_copy(context.get(), bytes.data(), bytes.size(), nullptr),
        bytes);
  heif_image_handle* primary = nullptr;
  check(heif_context_get_primary_image_handle(context.get(), &primary), bytes);
  const std::unique_ptr<heif_image_handle, HandleRelease> handle(primary);
  const int width = heif_image_handle_get_width(handle.get());
  const int height = heif_image_handle_get_height(handle.get());
  check_declared_size(width, height);
  if (static_cast<std::int64_t>(width) * height > MAX_HEIF_PIXELS || width > MAX_HEIF_SIDE ||
      height > MAX_HEIF_SIDE) {
    throw GeneralFailure(heif_too_many_pixels_text(width, height));
  }
  // From here on the limit holds for what libheif allocates on its own account too (a grid's or an
  // overlay's canvas); the image's extent was held to the pixel limit above.
  heif_context_set_maximum_image_size_limit(context.get(), MAX_HEIF_SIDE + 1);
  if (stop.stop_requested()) throw GenerationStopped();

  const std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
  if (!options) throw GeneralFailure(PHOTO_OUT_OF_MEMORY_TEXT);
  options->convert_hdr_to_8bit = 1;
  // The image as coded (luma and chroma planes, or luma alone): no colour conversion to pay for.
  heif_image* decoded = nullptr;
  check(heif_decode_image(handle.get(), &decoded, heif_colorspace_undefined, heif_chroma_undefined,
                          options.get()),
        bytes);
  std::unique_ptr<heif_image, ImageRelease> image(decoded);
  if (stop.stop_requested()) throw GenerationStopped();
  const int decoded_width = heif_image_get_width(image.get(), heif_channel_Y);
  const int decoded_height = heif_image_get_height(image.get(), heif_channel_Y);
  if (heif_image_has_channel(image.get(), heif_channel_Y) && decoded_width == width &&
      decoded_height == height) {
    return {grey_plane(image.get(), heif_channel_Y, width, height), 1};
  }
  // Coded as RGB: ask for it as RGB and weigh the colours into grey.
  image.reset();
  check(heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                          options.get()),
        bytes);
  image.reset(decoded);
  int stride = 0;
  const std::uint8_t* rgb = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  if (rgb == nullptr || heif_image_get_width(image.get(), heif_channel_interleaved) != width ||
      heif_image_get_height(image.get(), heif_channel_interleaved) != height) {
    throw GeneralFailure(DAMAGED_PHOTO_TEXT);
  }
  const cv::Mat colour(height, width, CV_8UC3, const_cast<std::uint8_t*>(rgb),
                       static_cast<std::size_t>(stride));
  cv::Mat grey;
  cv::cvtColor(colour, grey, cv::COLOR_RGB2GRAY);
  return {grey, 1};
}

}  // namespace tape::reading::detail
