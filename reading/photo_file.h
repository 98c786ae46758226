// Photos of a tape from files, for the repair of a damaged tape: the file read within limits (through the
// platform's file functions, so that paths with Chinese folder names work on Windows too) and decoded
// (photo_decoding.h), the photo read, and its columns placed on a tape. Safe to call from several threads at
// once; each call takes from tens of milliseconds to a few seconds, so a window calls it off its UI thread.
#pragma once

#include <filesystem>
#include <stop_token>

#include "photo_reading.h"
#include "tape_location.h"

namespace tape::reading {

// The photo in the file at `path` (JPEG, PNG or HEIC/HEIF, known by its bytes) as decode_photo_bytes gives
// it: 8-bit grey, upright, within the pixel budget. Only a regular file of at most MAX_PHOTO_FILE_BYTES is
// read: a folder, device or pipe is refused without being opened for reading. Throws GeneralFailure naming
// the path and the reason (reading_text.h) when the file cannot be read or decoded, GenerationStopped once
// `stop` is requested (looked at while the file is read and while it is decoded).
[[nodiscard]] cv::Mat decode_photo(const std::filesystem::path& path, std::stop_token stop = {});

// read_photo of the file's image. Throws as decode_photo and read_photo do.
[[nodiscard]] PhotoRead read_photo_file(const std::filesystem::path& path, std::stop_token stop = {});

// A photo read and placed: what it shows (for drawing the columns read and the damage over it) and where.
struct PhotoLocation {
  PhotoRead photo;
  TapePlace place;
};

// read_photo_file, then locate with `hint`. Throws as those do; a caller that wants to show what was read
// even when the place is refused calls the two itself.
[[nodiscard]] PhotoLocation locate_photo_file(const std::filesystem::path& path, const TapeHint& hint = {},
                                              std::stop_token stop = {});

}  // namespace tape::reading
