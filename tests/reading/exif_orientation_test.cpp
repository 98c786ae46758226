// The EXIF orientation parser on camera data of both byte orders and on damaged data, which must give
// "upright" rather than read outside what it was given; and finding the EXIF segment of a JPEG.

#include "exif_orientation.h"

#include <gtest/gtest.h>

#include <string>

namespace tape::reading {
namespace {

// A TIFF structure whose IFD 0 holds `entries` (12 bytes each) after some other entry.
std::string tiff(bool big_endian, const std::string& entries, int count) {
  const auto u16 = [&](unsigned value) {
    return big_endian ? std::string{static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)}
                      : std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
  };
  const std::string header =
      big_endian ? std::string("MM\0*\0\0\0\x08", 8) : std::string("II*\0\x08\0\0\0", 8);
  return header + u16(static_cast<unsigned>(count)) + entries + std::string(4, '\0');
}

std::string entry(bool big_endian, unsigned tag, unsigned type, unsigned count, unsigned value) {
  const auto u16 = [&](unsigned v) {
    return big_endian ? std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}
                      : std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  };
  const std::string count_text = big_endian ? u16(0) + u16(count) : u16(count) + u16(0);
  return u16(tag) + u16(type) + count_text + u16(value) + u16(0);
}

TEST(ExifOrientation, ReadsTheTagOfEitherByteOrder) {
  for (const bool big_endian : {false, true}) {
    for (unsigned orientation = 1; orientation <= 8; ++orientation) {
      const std::string data = tiff(
          big_endian, entry(big_endian, 0x010F, 2, 4, 0) + entry(big_endian, 0x0112, 3, 1, orientation), 2);
      EXPECT_EQ(exif_orientation(data), static_cast<int>(orientation)) << big_endian;
      EXPECT_EQ(exif_orientation(std::string("Exif\0\0", 6) + data), static_cast<int>(orientation));
    }
  }
}

TEST(ExifOrientation, DamagedDataIsUpright) {
  const std::string six = entry(false, 0x0112, 3, 1, 6);
  const std::string cases[] = {
      "",
      "II*",
      tiff(false, six, 2).substr(0, 20),                   // the entry cut off
      tiff(false, entry(false, 0x010F, 2, 4, 0), 0xFFFF),  // more entries declared than there are
      std::string("II*\0\xFF\xFF\xFF\x7F", 8) + six,       // IFD 0 beyond the data
      tiff(false, entry(false, 0x0112, 4, 1, 6), 1),       // a LONG, not a SHORT
      tiff(false, entry(false, 0x0112, 3, 0, 6), 1),       // no value
      tiff(false, entry(false, 0x0112, 3, 1, 9), 1),       // no such orientation
      tiff(false, entry(false, 0x0112, 3, 1, 0), 1),
      std::string("MM*\0\0\0\0\x08", 8) + six,  // neither byte order's mark
  };
  for (const std::string& data : cases) EXPECT_EQ(exif_orientation(data), 1) << testing::PrintToString(data);
}

TEST(JpegExif, FindsTheExifSegmentBeforeTheFirstScan) {
  const std::string exif("II*\0\x08\0\0\0", 8);
  const std::string app0 = std::string("\xFF\xE0\0\x06JFIF", 8);
  const std::string xmp = std::string("\xFF\xE1\0\x06http", 8);
  const std::string app1 = std::string(
                               "\xFF\xE1\0\x10"
                               "Exif\0\0",
                               10) +
                           exif;
  const std::string soi = "\xFF\xD8";
  const std::string sos = std::string("\xFF\xDA\0\x02", 4);
  EXPECT_EQ(jpeg_exif(soi + app0 + xmp + app1 + sos), exif);
  EXPECT_EQ(jpeg_exif(soi + "\xFF\xFF" + app1), exif);                      // a fill byte first
  EXPECT_EQ(jpeg_exif(soi + app0 + sos + app1), "");                        // after the scan: not looked at
  EXPECT_EQ(jpeg_exif(soi + app1.substr(0, 9)), "");                        // cut inside the segment
  EXPECT_EQ(jpeg_exif(soi + std::string("\xFF\xE1\0\x01", 4) + app1), "");  // a length below its own
}

TEST(Upright, TurnsAndMirrorsAsTheOrientationSays) {
  // 2×3 stored; each orientation seen as EXIF defines it.
  const cv::Mat stored = (cv::Mat_<std::uint8_t>(2, 3) << 1, 2, 3, 4, 5, 6);
  const std::pair<int, cv::Mat> cases[] = {
      {1, (cv::Mat_<std::uint8_t>(2, 3) << 1, 2, 3, 4, 5, 6)},
      {2, (cv::Mat_<std::uint8_t>(2, 3) << 3, 2, 1, 6, 5, 4)},
      {3, (cv::Mat_<std::uint8_t>(2, 3) << 6, 5, 4, 3, 2, 1)},
      {4, (cv::Mat_<std::uint8_t>(2, 3) << 4, 5, 6, 1, 2, 3)},
      {5, (cv::Mat_<std::uint8_t>(3, 2) << 1, 4, 2, 5, 3, 6)},
      {6, (cv::Mat_<std::uint8_t>(3, 2) << 4, 1, 5, 2, 6, 3)},
      {7, (cv::Mat_<std::uint8_t>(3, 2) << 6, 3, 5, 2, 4, 1)},
      {8, (cv::Mat_<std::uint8_t>(3, 2) << 3, 6, 2, 5, 1, 4)},
      {0, (cv::Mat_<std::uint8_t>(2, 3) << 1, 2, 3, 4, 5, 6)},
  };
  for (const auto& [orientation, seen] : cases) {
    const cv::Mat turned = upright(stored, orientation);
    ASSERT_EQ(turned.size(), seen.size()) << orientation;
    EXPECT_EQ(cv::countNonZero(turned != seen), 0) << orientation << "\n" << turned;
  }
}

}  // namespace
}  // namespace tape::reading
