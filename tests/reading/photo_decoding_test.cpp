// Photo files as phones, chat programs and shared folders hand them over, and as an attacker would: the table
// of tests/photos/photo_files.h, made at run time. Every photo must be read at its size (within the pixel
// budget) and upright, every hostile file refused with its reason after its path, none may block, and no
// library may write a word of its own. What each file costs in time and memory is measured by
// `reading_bench decode` (bench/run), not here.

#include "photo_decoding.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stop_token>
#include <string>
#include <thread>

#include "code_folder.h"
#include "failures.h"
#include "photo_file.h"
#include "photo_files.h"
#include "reading_text.h"

namespace tape::reading {
namespace {

namespace fs = std::filesystem;
using test_photos::Corner;

// The mean grey of each quarter of the image: the black block's quarter must be dark, the opposite one white.
void expect_block(const cv::Mat& image, Corner block) {
  const int half_width = image.cols / 2, half_height = image.rows / 2;
  const auto mean = [&](bool right, bool bottom) {
    return cv::mean(
        image(cv::Rect(right ? half_width : 0, bottom ? half_height : 0, half_width, half_height)))[0];
  };
  const bool right = block == Corner::top_right || block == Corner::bottom_right;
  const bool bottom = block == Corner::bottom_left || block == Corner::bottom_right;
  EXPECT_LT(mean(right, bottom), 40);
  EXPECT_GT(mean(!right, !bottom), 215);
}

TEST(PhotoDecoding, ReadsOrRefusesEveryFileOfTheTable) {
  const testing_support::TempFolder scratch("photo_decoding");
  const std::vector<test_photos::PhotoFile> files = test_photos::make_photo_files(scratch.path());
  testing::internal::CaptureStderr();
  for (const test_photos::PhotoFile& file : files) {
    SCOPED_TRACE(file.name);
    if (file.refusal.empty()) {
      const cv::Mat image = decode_photo(file.path);
      ASSERT_EQ(image.type(), CV_8UC1);
      EXPECT_EQ(image.cols, file.width);
      EXPECT_EQ(image.rows, file.height);
      EXPECT_LE(static_cast<std::int64_t>(image.cols) * image.rows, PHOTO_PIXEL_BUDGET);
      expect_block(image, file.block);
      continue;
    }
    try {
      (void)decode_photo(file.path);
      ADD_FAILURE() << "read";
    } catch (const GeneralFailure& e) {
      EXPECT_EQ(std::string(e.what()), photo_failure_text(file.path, file.refusal));
    }
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(PhotoDecoding, KnowsFormatsByTheirBytes) {
  const std::pair<std::string, PhotoFormat> cases[] = {
      {"\xFF\xD8\xFF\xE0", PhotoFormat::jpeg},
      {"\x89PNG\r\n\x1A\n", PhotoFormat::png},
      {std::string("\0\0\0\x18"
                   "ftypheic",
                   12),
       PhotoFormat::heif},
      {std::string("\0\0\0\x18"
                   "ftypmif1",
                   12),
       PhotoFormat::heif},
      {std::string("\0\0\0\x18"
                   "ftypavif",
                   12),
       PhotoFormat::avif},
      {std::string("\0\0\0\x18"
                   "ftypisom",
                   12),
       PhotoFormat::unknown},                        // an MP4 video
      {"RIFF\x10\0\0\0WEBP", PhotoFormat::unknown},  // cut before "WEBP"
      {std::string("RIFF\x10\0\0\0WEBP", 12), PhotoFormat::webp},
      {"\xFF\xD8", PhotoFormat::unknown},
      {"", PhotoFormat::unknown},
  };
  for (const auto& [bytes, format] : cases) {
    EXPECT_EQ(photo_format(bytes), format) << testing::PrintToString(bytes);
  }
}

// A stop asked for before a decode ends it at once; one asked for while a large photo is decoded ends it too
// (how soon is measured by bench/stop_latency). Either way the answer is a stop, not a failure or an image.
TEST(PhotoDecoding, StopsWhenAsked) {
  const cv::Mat pattern = test_photos::corner_pattern(64, 32);
  std::stop_source stopped;
  stopped.request_stop();
  for (const std::string& bytes : {test_photos::jpeg_bytes(pattern), test_photos::png_bytes(pattern),
                                   test_photos::stored_corner_heic(1)}) {
    EXPECT_THROW((void)decode_photo_bytes(bytes, stopped.get_token()), GenerationStopped);
  }

  const cv::Mat large = test_photos::corner_pattern(9000, 8000);
  for (const std::string& bytes : {test_photos::jpeg_bytes(large), test_photos::png_bytes(large)}) {
    std::stop_source source;
    std::jthread stopper([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      source.request_stop();
    });
    EXPECT_THROW((void)decode_photo_bytes(bytes, source.get_token()), GenerationStopped);
  }
}

}  // namespace
}  // namespace tape::reading
