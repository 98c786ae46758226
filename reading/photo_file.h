// Photos of a tape from files, for the repair of a damaged tape: the file's bytes decoded (read through the
// platform's file functions, so that paths with Chinese folder names work on Windows too), the photo read,
// and its columns placed on a tape. Safe to call from several threads at once; each call takes from tens of
// milliseconds to about a second, so a window calls it off its UI thread.
#pragma once

#include <filesystem>

#include "photo_reading.h"
#include "tape_location.h"

namespace tape::reading {

// The image in the file at `path` (JPEG, PNG, BMP, TIFF, WebP: what OpenCV decodes) as 8-bit grey, turned
// upright as its EXIF orientation says. Throws GeneralFailure naming the path when the file cannot be read or
// holds no image it can decode.
[[nodiscard]] cv::Mat decode_photo(const std::filesystem::path& path);

// read_photo of the file's image. Throws as decode_photo and read_photo do.
[[nodiscard]] PhotoRead read_photo_file(const std::filesystem::path& path);

// A photo read and placed: what it shows (for drawing the columns read and the damage over it) and where.
struct PhotoLocation {
  PhotoRead photo;
  TapePlace place;
};

// read_photo_file, then locate with `hint`. Throws as those do; a caller that wants to show what was read
// even when the place is refused calls the two itself.
[[nodiscard]] PhotoLocation locate_photo_file(const std::filesystem::path& path, const TapeHint& hint);

}  // namespace tape::reading
