#include "photo_file.h"

#include <opencv2/imgcodecs.hpp>
#include <string>

#include "failures.h"
#include "file_system.h"

namespace tape::reading {

cv::Mat decode_photo(const std::filesystem::path& path) {
  const std::string bytes = read_file(path);
  cv::Mat image;
  if (!bytes.empty()) {
    // cv::imread cannot open paths outside the ANSI code page on Windows; the bytes come through our own
    // file functions instead.
    const cv::Mat buffer(1, static_cast<int>(bytes.size()), CV_8UC1, const_cast<char*>(bytes.data()));
    image = cv::imdecode(buffer, cv::IMREAD_GRAYSCALE);
  }
  if (image.empty()) throw GeneralFailure("无法读取图片 " + path_text(path) + ": 不是可识别的图片文件");
  return image;
}

PhotoRead read_photo_file(const std::filesystem::path& path) { return read_photo(decode_photo(path)); }

PhotoLocation locate_photo_file(const std::filesystem::path& path, const TapeHint& hint) {
  PhotoRead photo = read_photo_file(path);
  TapePlace place = locate(column_codes(photo), scale_labels(photo), hint);
  return {std::move(photo), std::move(place)};
}

}  // namespace tape::reading
