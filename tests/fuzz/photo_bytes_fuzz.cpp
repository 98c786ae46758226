// Fuzz target: photo decoding on arbitrary bytes, as a photo file from anywhere may hold them. Every input
// is either decoded into 8-bit grey within the pixel budget, the same image when decoded again, or refused
// with one of the reasons of reading_text.h; what is no JPEG, PNG or HEIC/HEIF is refused by its format
// without being decoded. Nothing else may come out: no other exception, no crash, no library's own text.

#include <cstdint>
#include <string>
#include <string_view>

#include "failures.h"
#include "fuzz_support.h"
#include "photo_decoding.h"
#include "reading_text.h"

namespace {

using tape::fuzz::check;
using namespace tape::reading;

bool is_reason(const std::string& reason) {
  return reason == TRUNCATED_PHOTO_TEXT || reason == DAMAGED_PHOTO_TEXT ||
         reason == PHOTO_OUT_OF_MEMORY_TEXT || reason == HEIF_CODING_UNSUPPORTED_TEXT ||
         reason == HEIF_CANVAS_TOO_LARGE_TEXT || reason == jpeg_needs_too_much_memory_text() ||
         reason == jpeg_too_many_scans_text() || reason == jpeg_colour_unsupported_text("CMYK") ||
         reason.starts_with("图片太大（") || reason.starts_with("HEIC/HEIF 图片太大（");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = tape::fuzz::as_text(data, size);
  const PhotoFormat format = photo_format(bytes);
  cv::Mat image;
  std::string reason;
  try {
    image = decode_photo_bytes(bytes);
  } catch (const tape::GeneralFailure& e) {
    reason = e.what();
  }

  if (format == PhotoFormat::unknown) {
    check(reason == photo_format_unknown_text(), "what is no photo is refused as such", reason);
    return 0;
  }
  if (format != PhotoFormat::jpeg && format != PhotoFormat::png && format != PhotoFormat::heif) {
    check(reason.starts_with("不能读取 ") &&
              reason.ends_with(std::string("能读的格式是 ") + PHOTO_FORMATS_TEXT),
          "a format not read is refused by its name", reason);
    return 0;
  }
  if (image.empty()) {
    check(is_reason(reason), "a photo is refused only with a reason of the table", reason);
    return 0;
  }
  check(image.type() == CV_8UC1, "the photo is 8-bit grey");
  check(static_cast<std::int64_t>(image.cols) * image.rows <= PHOTO_PIXEL_BUDGET, "within the pixel budget");
  const cv::Mat again = decode_photo_bytes(bytes);
  check(again.size() == image.size() && cv::countNonZero(again != image) == 0,
        "decoding again gives the same");
  return 0;
}
