// Test support: photo files of every format the programs read, made at run time, and the hostile files that
// phones, chat programs and shared folders can hand them: bombs that declare more pixels than they hold,
// files cut short, endless or special files, a huge sparse file, wrong extensions, EXIF orientations. Shared
// by the decoding tests (which expect a refusal or a reading of each) and the benchmark that measures the
// time and memory each takes.
#pragma once

#include <filesystem>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace tape::test_photos {

// White, `width` × `height`, with a black block over its top-left quarter (half of each side): shows how a
// photo was turned.
[[nodiscard]] cv::Mat corner_pattern(int width, int height);

// Encoders: JPEG (OpenCV's codecs, baseline or progressive), PNG (libpng: grey, or the grey copied into RGB,
// interlaced or not), HEIC (libheif with its HEVC encoder, turned by the given EXIF-style orientation through
// the file's own rotation and mirroring).
[[nodiscard]] std::string jpeg_bytes(const cv::Mat& grey, bool progressive = false);
[[nodiscard]] std::string png_bytes(const cv::Mat& grey, bool colour = false, bool interlaced = false);
[[nodiscard]] std::string heic_bytes(const cv::Mat& grey, int orientation = 1);
// corner_pattern(64, 32) as heic_bytes made it once on Linux, with orientation 1 or 6: Windows' libheif has
// no HEVC encoder, and the tests that only decode read these on every platform.
[[nodiscard]] std::string stored_corner_heic(int orientation);
// A white PNG streamed row by row, so that a large one costs no image in memory.
[[nodiscard]] std::string white_png_bytes(int width, int height);

// The same file with an EXIF orientation: an APP1 segment after a JPEG's SOI, an eXIf chunk after a PNG's
// IHDR.
[[nodiscard]] std::string with_jpeg_orientation(const std::string& jpeg, int orientation);
[[nodiscard]] std::string with_png_orientation(const std::string& png, int orientation);

// The same file declaring another size: a JPEG's frame header, a PNG's IHDR (its CRC made right again), a
// HEIF file's image spatial extent.
[[nodiscard]] std::string with_declared_size(const std::string& bytes, int width, int height);

// A HEIF file whose primary image is an overlay of `canvas_width` × `canvas_height` that declares an extent
// of 64 × 32 and places one tile whose coded data is damaged.
[[nodiscard]] std::string heif_overlay_bytes(int canvas_width, int canvas_height);

// A progressive JPEG with its first scan repeated so that it has `scans` scans in all.
[[nodiscard]] std::string with_scans(const std::string& progressive_jpeg, int scans);

void write_bytes(const std::filesystem::path& path, const std::string& bytes);

// Where corner_pattern's black block must be seen once a photo is decoded upright.
enum class Corner { top_left, top_right, bottom_right, bottom_left };

// One file of the table: either the reason it must be refused with (as decode_photo puts it after the path),
// or the size it must be read at with the black block where it must be seen.
struct PhotoFile {
  std::string name;
  std::filesystem::path path;
  std::string refusal;  // empty: read
  int width = 0;
  int height = 0;
  Corner block = Corner::top_left;
};

// Makes the table's files in `folder` (which must exist and be empty): every format, bombs of each, files cut
// short, damaged, of other formats, under wrong extensions, every EXIF orientation, a FIFO, /dev/zero, a
// folder and a sparse file of 2.5 GB.
[[nodiscard]] std::vector<PhotoFile> make_photo_files(const std::filesystem::path& folder);

}  // namespace tape::test_photos
