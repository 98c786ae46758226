// Photos decoded from their bytes, treated as hostile input: photos come from phones, chat programs and
// shared folders. The format is known from the bytes (never from the file's name); the size is read from the
// header before any pixel is decoded; a photo above the pixel budget is decoded smaller (JPEG at M/8
// directly, the others reduced after decoding) and one that declares more pixels than any camera makes is
// refused, so that no photo takes more than a few hundred megabytes or a few seconds. No library writes
// anything of its own. Safe to call from several threads at once.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <stop_token>
#include <string_view>

namespace tape::reading {

// A photo file larger than this is refused unread.
inline constexpr std::uint64_t MAX_PHOTO_FILE_BYTES = 200'000'000;
// A photo whose header declares more pixels than this is refused before decoding (200-megapixel phone
// cameras stay below it).
inline constexpr std::int64_t MAX_PHOTO_PIXELS = 250'000'000;
// HEIC/HEIF cannot be decoded smaller nor stopped part-way, and its decoder holds its frames besides: a
// lower limit, which a 50 MP phone camera's HEIF stays below and which keeps a decode to a few seconds and
// about 300 MB.
inline constexpr std::int64_t MAX_HEIF_PIXELS = 50'000'000;
// A HEIF grid or overlay declares its canvas apart from the image's extent, and libheif allocates it before
// it decodes a tile: each side of both is held to this (every 4:3 or 16:9 photo within 50 MP stays below it).
inline constexpr int MAX_HEIF_SIDE = 12'000;
// The most pixels a decoded photo has: larger ones are decoded or reduced to fit, keeping their shape.
inline constexpr std::int64_t PHOTO_PIXEL_BUDGET = 64'000'000;
// The JPEG decoder's own working memory (a progressive JPEG holds all its coefficients, 2 bytes each).
inline constexpr long JPEG_MEMORY_LIMIT = 256L << 20;
// Progressive JPEGs from cameras and editors have about ten scans; every scan passes over the whole image.
inline constexpr int MAX_JPEG_SCANS = 100;

enum class PhotoFormat { jpeg, png, heif, avif, webp, tiff, bmp, gif, unknown };

// The format the bytes begin with, whatever the file is called.
[[nodiscard]] PhotoFormat photo_format(std::string_view bytes);

// The photo in `bytes` as 8-bit grey, turned upright as its EXIF orientation says (HEIC/HEIF: as its own
// rotation and mirroring say), at most PHOTO_PIXEL_BUDGET pixels. Throws GeneralFailure with the reason in
// Chinese (reading_text.h) when the bytes are no photo it reads, are cut short, damaged or too large;
// GenerationStopped once `stop` is requested (looked at throughout a JPEG or PNG decode, before and after a
// HEIC/HEIF decode, which its library cannot interrupt).
[[nodiscard]] cv::Mat decode_photo_bytes(std::string_view bytes, std::stop_token stop = {});

}  // namespace tape::reading
