// What reading photos says to the user when a photo file cannot be taken: the reasons in Chinese, and the
// line that names the file. Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tape::reading {

// The formats a photo may come in, as every refusal of a format names them.
inline constexpr char PHOTO_FORMATS_TEXT[] = "JPEG、PNG 和 HEIC/HEIF";

inline constexpr char TRUNCATED_PHOTO_TEXT[] = "文件不完整";
inline constexpr char NOT_REGULAR_FILE_TEXT[] = "不是普通文件（是文件夹、设备或管道）";
inline constexpr char DAMAGED_PHOTO_TEXT[] = "图片数据已损坏";
inline constexpr char PHOTO_OUT_OF_MEMORY_TEXT[] = "内存不足，无法解码图片";
inline constexpr char HEIF_CODING_UNSUPPORTED_TEXT[] = "HEIF 文件里的图片用了不支持的编码";

// "无法读取图片 <path>: <reason>": how every failure to take a photo file reaches the user.
[[nodiscard]] std::string photo_failure_text(const std::filesystem::path& path, std::string_view reason);

// "文件太大（2500 MB），照片文件最多 200 MB" (the size rounded up to whole megabytes).
[[nodiscard]] std::string photo_file_too_large_text(std::uint64_t bytes);

// "图片太大（32768×32768 像素），最多 2.5 亿像素"
[[nodiscard]] std::string photo_too_many_pixels_text(std::int64_t width, std::int64_t height);

// "HEIC/HEIF 图片太大（12000×9000 像素），这种格式最多 5000 万像素"
[[nodiscard]] std::string heif_too_many_pixels_text(std::int64_t width, std::int64_t height);

// "渐进式 JPEG 太大，解码需要超过 256 MB 内存"
[[nodiscard]] std::string jpeg_needs_too_much_memory_text();

// "JPEG 的扫描段超过 100 个"
[[nodiscard]] std::string jpeg_too_many_scans_text();

// "不支持 CMYK 颜色的 JPEG 图片"
[[nodiscard]] std::string jpeg_colour_unsupported_text(std::string_view colour);

// "不能读取 WebP 图片，能读的格式是 JPEG、PNG 和 HEIC/HEIF"
[[nodiscard]] std::string photo_format_unsupported_text(std::string_view format);

// "不是可识别的图片文件，能读的格式是 JPEG、PNG 和 HEIC/HEIF"
[[nodiscard]] std::string photo_format_unknown_text();

}  // namespace tape::reading
