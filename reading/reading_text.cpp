#include "reading_text.h"

#include "file_system.h"
#include "photo_decoding.h"

namespace tape::reading {

namespace {

std::string pixels_text(std::int64_t width, std::int64_t height) {
  return std::to_string(width) + "×" + std::to_string(height) + " 像素";
}

}  // namespace

std::string photo_failure_text(const std::filesystem::path& path, std::string_view reason) {
  return "无法读取图片 " + path_text(path) + ": " + std::string(reason);
}

std::string photo_file_too_large_text(std::uint64_t bytes) {
  const std::uint64_t megabytes = bytes / 1'000'000 + (bytes % 1'000'000 != 0 ? 1 : 0);
  return "文件太大（" + std::to_string(megabytes) + " MB），照片文件最多 " +
         std::to_string(MAX_PHOTO_FILE_BYTES / 1'000'000) + " MB";
}

std::string photo_too_many_pixels_text(std::int64_t width, std::int64_t height) {
  static_assert(MAX_PHOTO_PIXELS == 250'000'000, "the text names the limit");
  return "图片太大（" + pixels_text(width, height) + "），最多 2.5 亿像素";
}

std::string heif_too_many_pixels_text(std::int64_t width, std::int64_t height) {
  static_assert(MAX_HEIF_PIXELS == 50'000'000, "the text names the limit");
  return "HEIC/HEIF 图片太大（" + pixels_text(width, height) + "），这种格式最多 5000 万像素";
}

std::string jpeg_needs_too_much_memory_text() {
  return "渐进式 JPEG 太大，解码需要超过 " + std::to_string(JPEG_MEMORY_LIMIT >> 20) + " MB 内存";
}

std::string jpeg_too_many_scans_text() {
  return "JPEG 的扫描段超过 " + std::to_string(MAX_JPEG_SCANS) + " 个";
}

std::string jpeg_colour_unsupported_text(std::string_view colour) {
  return "不支持 " + std::string(colour) + " 颜色的 JPEG 图片";
}

std::string photo_format_unsupported_text(std::string_view format) {
  return "不能读取 " + std::string(format) + " 图片，能读的格式是 " + PHOTO_FORMATS_TEXT;
}

std::string photo_format_unknown_text() {
  return std::string("不是可识别的图片文件，能读的格式是 ") + PHOTO_FORMATS_TEXT;
}

}  // namespace tape::reading
