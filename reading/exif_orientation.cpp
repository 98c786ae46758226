/*
 * Finds the orientation recorded in a JPEG and turns pixels to match it. jpeg_exif walks the
 * marker segments and returns a view into the caller's bytes, so those must outlive it;
 * exif_orientation walks the first directory of that view, and upright maps the number to a flip,
 * rotation or transpose. Damaged or absent data ends in an empty view or in 1, never in an
 * exception of its own, and both lead to an unturned image.
 */
#include "exif_orientation.h"

#include <cstddef>
#include <cstdint>

namespace tape::reading {

namespace {

constexpr std::uint16_t ORIENTATION_TAG = 0x0112;
constexpr std::uint16_t SHORT_TYPE = 3;
constexpr std::size_t IFD_ENTRY_BYTES = 12;

// Reads whole numbers of a TIFF structure in its byte order. Every read is checked against the end.
class TiffReader {
 public:
  TiffReader(std::string_view data, bool big_endian) : data_(data), big_endian_(big_endian) {}

  [[nodiscard]] bool has(std::size_t offset, std::size_t length) const {
    // Subtracting instead of adding keeps an offset taken from the file from wrapping the sum
    // round; the first test keeps the subtraction from going below zero.
    return offset <= data_.size() && length <= data_.size() - offset;
  }

  // REQUIRES: has(offset, 2).
  [[nodiscard]] std::uint16_t u16(std::size_t offset) const {
    const auto a = static_cast<std::uint8_t>(data_[offset]);
    const auto b = static_cast<std::uint8_t>(data_[offset + 1]);
    return static_cast<std::uint16_t>(big_endian_ ? (a << 8) | b : (b << 8) | a);
  }

  // REQUIRES: has(offset, 4).
  [[nodiscard]] std::uint32_t u32(std::size_t offset) const {
    // The half that comes first is the high one only in big-endian data: the little-endian bytes
    // 08 00 00 00 give high 0 and low 8, so 8.
    const std::uint32_t high = u16(offset + (big_endian_ ? 0 : 2));
    const std::uint32_t low = u16(offset + (big_endian_ ? 2 : 0));
    return (high << 16) | low;
  }

 private:
  std::string_view data_;
  bool big_endian_;
};

std::uint16_t big_endian_u16(std::string_view data, std::size_t offset) {
  return static_cast<std::uint16_t>((static_cast<std::uint8_t>(data[offset]) << 8) |
                                    static_cast<std::uint8_t>(data[offset + 1]));
}

}  // namespace

int exif_orientation(std::string_view tiff) {
  if (tiff.starts_with(std::string_view("Exif\0\0", 6))) tiff.remove_prefix(6);
  bool big_endian;
  if (tiff.starts_with(std::string_view("II*\0", 4))) {
    big_endian = false;
  } else if (tiff.starts_with(std::string_view("MM\0*", 4))) {
    big_endian = true;
  } else {
    return 1;
  }
  const TiffReader reader(tiff, big_endian);
  if (!reader.has(4, 4)) return 1;
  const std::size_t ifd = reader.u32(4);
  if (!reader.has(ifd, 2)) return 1;
  const std::size_t entries = reader.u16(ifd);
  for (std::size_t i = 0; i < entries; ++i) {
    // Entries follow the two-byte count: with ifd 8 they start at 10, 22, 34.
    const std::size_t entry = ifd + 2 + i * IFD_ENTRY_BYTES;
    // Covers every read below, the furthest of which ends at entry + 10.
    if (!reader.has(entry, IFD_ENTRY_BYTES)) return 1;
    if (reader.u16(entry) != ORIENTATION_TAG) continue;
    if (reader.u16(entry + 2) != SHORT_TYPE || reader.u32(entry + 4) < 1) return 1;
    const int value = reader.u16(entry + 8);  // a single SHORT stands first in the value field
    return value >= 1 && value <= 8 ? value : 1;
  }
  return 1;
}

std::string_view jpeg_exif(std::string_view jpeg) {
  constexpr std::string_view EXIF_HEADER("Exif\0\0", 6);
  std::size_t at = 2;  // after SOI
  while (at + 4 <= jpeg.size()) {
    if (static_cast<std::uint8_t>(jpeg[at]) != 0xFF) return {};
    const auto marker = static_cast<std::uint8_t>(jpeg[at + 1]);
    if (marker == 0xFF) {  // fill byte
      // Steps one byte only, since the next 0xFF may itself begin the marker.
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return {};             // first scan, or the end
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // markers without a length
      at += 2;
      continue;
    }
    // The length counts its own two bytes but not the marker: at 2 with length 10, the payload is
    // the 8 bytes from 6 and the next marker is at 14.
    const std::size_t length = big_endian_u16(jpeg, at + 2);
    if (length < 2 || at + 2 + length > jpeg.size()) return {};
    const std::string_view segment = jpeg.substr(at + 4, length - 2);
    if (marker == 0xE1 && segment.starts_with(EXIF_HEADER)) return segment.substr(EXIF_HEADER.size());
    at += 2 + length;
  }
  return {};
}

cv::Mat upright(const cv::Mat& image, int orientation) {
  cv::Mat turned;
  switch (orientation) {
    case 2:
      cv::flip(image, turned, 1);
      return turned;
    case 3:
      cv::rotate(image, turned, cv::ROTATE_180);
      return turned;
    case 4:
      cv::flip(image, turned, 0);
      return turned;
    case 5:
      cv::transpose(image, turned);
      return turned;
    case 6:
      cv::rotate(image, turned, cv::ROTATE_90_CLOCKWISE);
      return turned;
    case 7:
      // Transposing and then flipping both axes mirrors the image across its other diagonal.
      cv::transpose(image, turned);
      cv::flip(turned, turned, -1);
      return turned;
    case 8:
      cv::rotate(image, turned, cv::ROTATE_90_COUNTERCLOCKWISE);
      return turned;
    default:
      // Shares its pixels with the caller's image, while the other cases return new ones.
      return image;
  }
}

}  // namespace tape::reading
