// What the reading of photos says to the user: the texts of locate's answers and refusals, of the labels
// read, and when a photo file cannot be taken, the reasons and the line that names the file. Pure functions;
// safe from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tape_family.h"

namespace tape::reading {

// One place as a refusal names it: "码本 83 的旧码带（母码带终点 66.44–68.07 m）的 57.62 m 处", "新码带的
// 4700.00 m 处"; several kinds making the same place are joined: "新码带或码本 700 的旧码带（…）的 4700.00 m
// 处".
struct NamedPlace {
  TapeFamilies families;
  std::int32_t book_size = 0;
  std::int64_t first_column = 0;
};
[[nodiscard]] std::string named_place_text(const NamedPlace& place);

// Places joined with "；", at most six, then how many there are in all.
[[nodiscard]] std::string named_places_text(const std::vector<NamedPlace>& places);

// The tapes of a place as the answer to a named tape's refusal puts them: "母码带终点 58.54–60.07 m 的码带",
// "新码带", joined with "或".
[[nodiscard]] std::string place_tapes_text(const NamedPlace& place);

// "读出的 4 列"
[[nodiscard]] std::string columns_read_text(std::size_t columns);

// "只读出 1 列完整的码，且没有两列相邻：…"
[[nodiscard]] std::string no_neighbours_text(std::size_t columns);

// "读出的 3 列不符合任何码带的码本：…"
[[nodiscard]] std::string no_book_text(std::size_t columns);

// Why the markers of a photo cannot be read as one tape.
inline constexpr char NO_MARKERS_TEXT[] = "照片中没有找到码带上的码：请让码带清楚、完整地出现在照片中";
inline constexpr char DIFFERENT_WAYS_TEXT[] = "照片中的码朝向不一致，不是同一条码带：请只拍一条平放的码带";
inline constexpr char NO_COLUMN_TEXT[] = "照片中没有一列的上下两个码都能读出：请拍得更近、更清楚一些";
inline constexpr char UNSURE_GAP_TEXT[] =
    "无法确定缺损处跨过了几列（照片中的透视或弯曲太大，或缺损两侧的完好列太少）：请正对码带，拍下缺损两侧更多"
    "的完好列";
inline constexpr char SAME_PLACE_TEXT[] = "码带上的同一位置读到两个码，照片中不只一条码带：请只拍一条码带";
inline constexpr char NOT_FLAT_TEXT[] = "读出的码不在一条平整的码带上：请把码带放平后重拍";
// "有码与其他码相隔的不是整数列（差 0.73 列）：…"
[[nodiscard]] std::string off_pitch_text(double off_columns);
// "有码偏离码带上的码行 11.2 mm：…"
[[nodiscard]] std::string off_row_text(double off_mm);

// The refusals of codes that fit more than one place, or not the place a hint names. `columns` is
// columns_read_text of the run; `places` as named_places_text names them.
//   "读出的 4 列符合不止一处：…。" + settle_text
[[nodiscard]] std::string places_text(const std::string& columns, const std::vector<NamedPlace>& places);
//   "读出的 4 列在母码带 0.0–67.0 m（码本 83）上，但也符合别处：…。请拍下更长的一段码带…"
[[nodiscard]] std::string also_elsewhere_on_tape_text(const std::string& columns, const std::string& tape,
                                                      const std::vector<NamedPlace>& places);
//   "读出的 4 列不在母码带 …上，而符合：…。请核对母码带的起点和终点"
[[nodiscard]] std::string not_on_tape_text(const std::string& columns, const std::string& tape,
                                           const std::vector<NamedPlace>& places);
//   "读出的 4 列符合新码带，但也符合别处：…。" + settle_text
[[nodiscard]] std::string also_elsewhere_of_kind_text(const std::string& columns, const std::string& kind,
                                                      const std::vector<NamedPlace>& places);
//   "读出的 4 列不符合新码带，而符合：…。请确认这是哪种码带"
[[nodiscard]] std::string not_of_kind_text(const std::string& columns, const std::string& kind,
                                           const std::vector<NamedPlace>& places);
//   "读出的 4 列和照片上的刻度符合不止一处：…。" + settle_text
[[nodiscard]] std::string labels_places_text(std::size_t columns, const std::vector<NamedPlace>& places);

// What settles a choice between places: more columns always; a tape's range where a kind named by range is
// among them.
[[nodiscard]] std::string settle_text(const std::vector<NamedPlace>& places);

// "母码带 0.0–67.0 m（码本 83）"
[[nodiscard]] std::string named_tape_text(const TapeFamily& family, const WholeTape& tape, std::int32_t book);

// The refusal of labels that agree with no place the codes fit: "照片上的刻度是 5385 cm，与读出的码不符：…"
[[nodiscard]] std::string labels_disagree_text(std::int64_t first_label_cm,
                                               const std::vector<NamedPlace>& places);

// The refusal of the place `settled` that the codes and labels give when it is not where the hint says.
// `in_named_book` holds where the codes stand in the named tape's book (or in the named kind's books), when
// they stand there.
//   "照片上的刻度是 5385 cm，母码带 0–67 m 的码本里这几列在 57.62 m：请核对母码带的终点；按刻度应为母码带终点
//    58.54–60.07 m 的码带的 53.82 m"
[[nodiscard]] std::string labels_contradict_hint_text(std::int64_t first_label_cm, const TapeHint& hint,
                                                      const std::vector<NamedPlace>& in_named_book,
                                                      const NamedPlace& settled);

// Why a photo's scale labels were not read: "没有找到刻度数字的识别数据 eng.traineddata（程序旁的 tessdata
// 文件夹中）：只凭码定位", ...
[[nodiscard]] std::string no_digit_model_text();
[[nodiscard]] std::string digit_model_broken_text();
[[nodiscard]] std::string labels_too_small_text(double px_per_mm);
[[nodiscard]] std::string no_label_read_text();

// The formats a photo may come in, as every refusal of a format names them.
inline constexpr char PHOTO_FORMATS_TEXT[] = "JPEG、PNG 和 HEIC/HEIF";

inline constexpr char TRUNCATED_PHOTO_TEXT[] = "文件不完整";
inline constexpr char NOT_REGULAR_FILE_TEXT[] = "不是普通文件（是文件夹、设备或管道）";
inline constexpr char DAMAGED_PHOTO_TEXT[] = "图片数据已损坏";
inline constexpr char PHOTO_OUT_OF_MEMORY_TEXT[] = "内存不足，无法解码图片";
inline constexpr char HEIF_CODING_UNSUPPORTED_TEXT[] = "HEIF 文件里的图片用了不支持的编码";
inline constexpr char HEIF_LIMITS_TEXT[] = "这种格式最多 5000 万像素、每边最多 12000 像素";
// A grid or overlay whose canvas is larger than the limits.
inline constexpr char HEIF_CANVAS_TOO_LARGE_TEXT[] =
    "HEIC/HEIF 图片太大，这种格式最多 5000 万像素、每边最多 12000 像素";

// "无法读取图片 <path>: <reason>": how every failure to take a photo file reaches the user.
[[nodiscard]] std::string photo_failure_text(const std::filesystem::path& path, std::string_view reason);

// "文件太大（2500 MB），照片文件最多 200 MB" (the size rounded up to whole megabytes).
[[nodiscard]] std::string photo_file_too_large_text(std::uint64_t bytes);

// "图片太大（32768×32768 像素），最多 2.5 亿像素"
[[nodiscard]] std::string photo_too_many_pixels_text(std::int64_t width, std::int64_t height);

// "HEIC/HEIF 图片太大（12000×9000 像素），这种格式最多 5000 万像素、每边最多 12000 像素"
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
