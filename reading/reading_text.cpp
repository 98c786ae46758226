/*
 * Builds the Chinese sentences that tell a user why a photo was refused or its scale labels
 * ignored. Small helpers render metres, tape ends, labels and sizes; named_place_text and
 * named_places_text turn candidate places into phrases, and the refusals about places wrap such
 * phrases in what was found and what to do next. Nothing here decides whether a refusal applies:
 * the caller picks the function and passes the evidence. No state is kept between calls, so they
 * may come in any order.
 */
#include "reading_text.h"

#include "file_system.h"
#include "number_text.h"
#include "photo_decoding.h"
#include "tape_arithmetic.h"
#include "tape_range.h"

namespace tape::reading {

namespace {

// Refusals list this many places at most, then how many there are in all.
constexpr std::size_t MAX_NAMED_PLACES = 6;

// Columns stand 20 mm apart, so two decimals are enough to keep neighbours distinct: their starts
// differ by 0.02 m.
std::string metres_text(std::int64_t column) { return fixed_text(column_start_metres(column), 2); }

std::string ends_text(const EndRange& ends) {
  return fixed_text(ends.min, 2) + "–" + fixed_text(ends.max, 2) + " m";
}

// "码本 83 的旧码带（母码带终点 66.44–68.07 m）", "新码带"
std::string kind_in_book_text(const TapeFamily& family, std::int32_t book) {
  // A family without end ranges for this book is named alone, and the book number is then left out
  // of the text.
  const std::optional<EndRange> ends = family.book_ends(book);
  if (!ends) return std::string(family.name());
  return "码本 " + std::to_string(book) + " 的" + std::string(family.name()) + "（" +
         std::string(family.range_name()) + "终点 " + ends_text(*ends) + "）";
}

// One family with a range name is enough, in whichever place it stands; an empty list gives false.
// settle_text relies on this to ask for a tape's start and end only where they could tell the
// places apart.
bool any_named_by_range(const std::vector<NamedPlace>& places) {
  for (const NamedPlace& place : places) {
    for (const auto& family : place.families) {
      if (!family->range_name().empty()) return true;
    }
  }
  return false;
}

// The label stays in centimetres while places are given in metres, so 5385 cm can stand beside
// 53.82 m in one sentence.
std::string label_text(std::int64_t label_cm) { return "照片上的刻度是 " + std::to_string(label_cm) + " cm"; }

std::string pixels_text(std::int64_t width, std::int64_t height) {
  return std::to_string(width) + "×" + std::to_string(height) + " 像素";
}

}  // namespace

std::string named_place_text(const NamedPlace& place) {
  std::string kinds;
  for (const auto& family : place.families) {
    if (!kinds.empty()) kinds += "或";
    kinds += kind_in_book_text(*family, place.book_size);
  }
  return kinds + "的 " + metres_text(place.first_column) + " m 处";
}

std::string named_places_text(const std::vector<NamedPlace>& places) {
  std::string text;
  for (std::size_t i = 0; i < places.size() && i < MAX_NAMED_PLACES; ++i) {
    if (i > 0) text += "；";
    text += named_place_text(places[i]);
  }
  // The number is the total, not the remainder: with eight places, six are written out and the
  // text ends with 8.
  if (places.size() > MAX_NAMED_PLACES) text += "；等共 " + std::to_string(places.size()) + " 处";
  return text;
}

// Unlike named_place_text, this gives neither book number nor position, so that
// labels_contradict_hint_text can add the metres itself.
std::string place_tapes_text(const NamedPlace& place) {
  std::string text;
  for (const auto& family : place.families) {
    if (!text.empty()) text += "或";
    const std::optional<EndRange> ends = family->book_ends(place.book_size);
    if (ends) {
      text += std::string(family->range_name()) + "终点 " + ends_text(*ends) + " 的码带";
    } else {
      text += family->name();
    }
  }
  return text;
}

std::string columns_read_text(std::size_t columns) { return "读出的 " + std::to_string(columns) + " 列"; }

// The count can be above one: three columns with unread ones between them still hold no
// neighbouring pair.
std::string no_neighbours_text(std::size_t columns) {
  return "只读出 " + std::to_string(columns) +
         " 列完整的码，且没有两列相邻：一列的两个码在码带上会重复出现，至少需要两列相邻的完整列。"
         "请拍下更长的一段码带，或换一处完好的地方拍";
}

std::string no_book_text(std::size_t columns) {
  return columns_read_text(columns) + "不符合任何码带的码本：照片中的码不是这里生成的码带，或有码读错了";
}

std::string settle_text(const std::vector<NamedPlace>& places) {
  return any_named_by_range(places) ? "请拍下更长的一段码带（包含更多列），或给出母码带的起点和终点"
                                    : "请拍下更长的一段码带（包含更多列）";
}

std::string named_tape_text(const TapeFamily& family, const WholeTape& tape, std::int32_t book) {
  return std::string(family.range_name()) + " " + shortest_text(tape.start) + "–" + shortest_text(tape.end) +
         " m（码本 " + std::to_string(book) + "）";
}

std::string labels_disagree_text(std::int64_t first_label_cm, const std::vector<NamedPlace>& places) {
  return label_text(first_label_cm) + "，与读出的码不符（码符合：" + named_places_text(places) +
         "）：有码或刻度读错了。请拍得更正、更清楚一些，再试一次";
}

// hint.named is dereferenced unchecked, so it must be set; hint.tape may be empty, which means
// that only a kind was named.
std::string labels_contradict_hint_text(std::int64_t first_label_cm, const TapeHint& hint,
                                        const std::vector<NamedPlace>& in_named_book,
                                        const NamedPlace& settled) {
  const TapeFamily& named = *hint.named;
  const std::string should_be =
      "；按刻度应为" + place_tapes_text(settled) + "的 " + metres_text(settled.first_column) + " m";
  if (!hint.tape) {
    // Only the first place is quoted, even if the codes fit several in the named books; front()
    // needs the emptiness test before it.
    const std::string where = in_named_book.empty()
                                  ? std::string(named.name()) + "里没有这几列"
                                  : std::string(named.name()) + "里这几列在 " +
                                        metres_text(in_named_book.front().first_column) + " m";
    return label_text(first_label_cm) + "，" + where + "：请确认这是哪种码带" + should_be;
  }
  const std::string range = std::string(named.range_name());
  const std::string tape = range + " " + stretch_text(hint.tape->start, hint.tape->end);
  // The book follows from the tape's end: 67 m lies within 66.44–68.07 m, which is book 83. If the
  // settled place has the same book size, the position is right but outside the named stretch, so
  // start and end are both questioned and should_be is left out. With another size, the end is
  // what needs checking.
  const bool same_book = named.book_of(*hint.tape).size == settled.book_size;
  if (same_book) {
    return label_text(first_label_cm) + "，这几列在 " + metres_text(settled.first_column) + " m，不在" +
           tape + " 上：请核对" + range + "的起点和终点";
  }
  const std::string where =
      in_named_book.empty()
          ? tape + " 的码本里没有这几列"
          : tape + " 的码本里这几列在 " + metres_text(in_named_book.front().first_column) + " m";
  return label_text(first_label_cm) + "，" + where + "：请核对" + range + "的终点" + should_be;
}

// This and the next three texts are notes, not refusals: each ends by saying that the place is
// found from the codes alone.
std::string no_digit_model_text() {
  return "没有找到刻度数字的识别数据 eng.traineddata（应在程序旁的 tessdata 文件夹中）：只凭码定位";
}

std::string digit_model_broken_text() { return "刻度数字的识别数据 eng.traineddata 无法载入：只凭码定位"; }

std::string labels_too_small_text(double px_per_mm) {
  return "照片中的刻度数字太小（每毫米 " + fixed_text(px_per_mm, 1) + " 个像素），读不出：只凭码定位";
}

std::string no_label_read_text() { return "照片中没有读出清楚的刻度数字：只凭码定位"; }

std::string photo_failure_text(const std::filesystem::path& path, std::string_view reason) {
  return "无法读取图片 " + path_text(path) + ": " + std::string(reason);
}

std::string photo_file_too_large_text(std::uint64_t bytes) {
  // Rounding up keeps a file just over the limit from seeming to meet it: 200,000,001 bytes gives
  // 201 MB. Testing the remainder, instead of adding 999,999 before dividing, cannot overflow for
  // huge sizes.
  const std::uint64_t megabytes = bytes / 1'000'000 + (bytes % 1'000'000 != 0 ? 1 : 0);
  return "文件太大（" + std::to_string(megabytes) + " MB），照片文件最多 " +
         std::to_string(MAX_PHOTO_FILE_BYTES / 1'000'000) + " MB";
}

std::string photo_too_many_pixels_text(std::int64_t width, std::int64_t height) {
  // The limit is written out in words below, so changing the constant stops the build until the
  // sentence is changed too.
  static_assert(MAX_PHOTO_PIXELS == 250'000'000, "the text names the limit");
  return "图片太大（" + pixels_text(width, height) + "），最多 2.5 亿像素";
}

// Both HEIF_LIMITS_TEXT and HEIF_CANVAS_TOO_LARGE_TEXT spell out these numbers, so a new limit
// means editing the two together.
static_assert(MAX_HEIF_PIXELS == 50'000'000 && MAX_HEIF_SIDE == 12'000, "the texts name the limits");

std::string heif_too_many_pixels_text(std::int64_t width, std::int64_t height) {
  return "HEIC/HEIF 图片太大（" + pixels_text(width, height) + "），" + HEIF_LIMITS_TEXT;
}

std::string jpeg_needs_too_much_memory_text() {
  // The shift counts megabytes of 1,048,576 bytes, unlike the file size above, which counts
  // millions.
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

std::string off_pitch_text(double off_columns) {
  return "有码与其他码相隔的不是整数列（差 " + fixed_text(off_columns, 2) +
         " 列）：这些码不在同一条码带上，或码带没有放平。请只拍一条平放的码带";
}

std::string off_row_text(double off_mm) {
  return "有码偏离码带上的码行 " + fixed_text(off_mm, 1) +
         " mm：这些码不在同一条码带上。请只拍一条平放的码带";
}

std::string places_text(const std::string& columns, const std::vector<NamedPlace>& places) {
  return columns + "符合不止一处：" + named_places_text(places) + "。" + settle_text(places);
}

// The range is already known here, so the advice is to check it and show more columns, rather than
// settle_text's request to supply it.
std::string also_elsewhere_on_tape_text(const std::string& columns, const std::string& tape,
                                        const std::vector<NamedPlace>& places) {
  return columns + "在" + tape + "上，但也符合别处：" + named_places_text(places) +
         "。请拍下更长的一段码带（包含更多列），并核对母码带的起点和终点";
}

std::string not_on_tape_text(const std::string& columns, const std::string& tape,
                             const std::vector<NamedPlace>& places) {
  return columns + "不在" + tape + "上，而符合：" + named_places_text(places) + "。请核对母码带的起点和终点";
}

std::string also_elsewhere_of_kind_text(const std::string& columns, const std::string& kind,
                                        const std::vector<NamedPlace>& places) {
  return columns + "符合" + kind + "，但也符合别处：" + named_places_text(places) + "。" +
         settle_text(places);
}

std::string not_of_kind_text(const std::string& columns, const std::string& kind,
                             const std::vector<NamedPlace>& places) {
  return columns + "不符合" + kind + "，而符合：" + named_places_text(places) + "。请确认这是哪种码带";
}

std::string labels_places_text(std::size_t columns, const std::vector<NamedPlace>& places) {
  return columns_read_text(columns) + "和照片上的刻度符合不止一处：" + named_places_text(places) + "。" +
         settle_text(places);
}

}  // namespace tape::reading
