// What the old-tape generator says to a person: its window's title, labels and buttons, the names of its
// entries, its refusals of entries and parent tapes, and what its generation says. The one table of the
// program's texts. Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tape::old_tape {

inline constexpr char WINDOW_TITLE[] = "旧码带生成器";
inline constexpr char SUB_START_TEXT[] = "请输入子码带起点(m):";
inline constexpr char SUB_END_TEXT[] = "请输入子码带终点(m):";
inline constexpr char SUB_BUTTON_TEXT[] = "生成子码带";
inline constexpr char BACK_BUTTON_TEXT[] = "返回";

// The entries, as the refusals name them.
inline constexpr std::string_view START_LABEL = "码带起点";
inline constexpr std::string_view END_LABEL = "码带终点";
inline constexpr std::string_view SUB_START_LABEL = "子码带起点";
inline constexpr std::string_view SUB_END_LABEL = "子码带终点";
// "码带终点必须大于码带起点"
[[nodiscard]] std::string end_after_start_text(std::string_view end_label, std::string_view start_label);
// "子码带必须在母码带 0.0~20.0 m 范围内"
[[nodiscard]] std::string sub_outside_parent_text(double parent_start, double parent_end);
// "母码带: 0.0 ~ 20.0 m", the sub-tape page's line.
[[nodiscard]] std::string parent_info_text(double parent_start, double parent_end);

// The kind as photos and repairs name it.
inline constexpr char FAMILY_NAME[] = "旧码带";
inline constexpr char PROGRAM_NAME[] = "旧码带生成器（Brindlex_back）";
inline constexpr char RANGE_NAME[] = "母码带";
// A parent tape typed for placing photos.
inline constexpr char PARENT_NOT_FINITE_TEXT[] = "母码带的起点和终点必须是有限的数字";
inline constexpr char PARENT_START_NEGATIVE_TEXT[] = "母码带起点必须大于或等于零";
inline constexpr char PARENT_END_BEFORE_START_TEXT[] = "母码带终点必须大于母码带起点";
// "母码带终点必须小于或等于 9970.03 m（最大的码本有 999 个码）"
[[nodiscard]] std::string parent_too_long_text(double longest, std::int32_t largest_book);
inline constexpr char PARENT_END_MISSING_TEXT[] =
    "请填写母码带终点，或把起点和终点都留空（在所有码本中查找）";
inline constexpr char PARENT_START_MISSING_TEXT[] =
    "请填写母码带起点，或把起点和终点都留空（在所有码本中查找）";

// What a print file calls the tape, its metres as typed (at most two decimals, no trailing zeros):
// "旧码带 0–20 m", "子码带 5–10 m（母码带 0–20 m）".
[[nodiscard]] std::string old_tape_title(double start, double end);
[[nodiscard]] std::string sub_tape_title(double start, double end, double parent_start, double parent_end);

// How tapegen offers the kind: its commands, their values, and the photo commands' option that names a
// parent.
inline constexpr char OLD_COMMAND_TEXT[] = "旧码带，码本随 END 增大";
inline constexpr char SUB_COMMAND_TEXT[] = "旧码带中的一段，用母码带的码本";
inline constexpr char START_VALUE_TEXT[] = "码带起点，米";
inline constexpr char END_VALUE_TEXT[] = "码带终点，米";
inline constexpr char PARENT_START_VALUE_TEXT[] = "母码带起点，米";
inline constexpr char PARENT_END_VALUE_TEXT[] = "母码带终点，米";
inline constexpr char SUB_START_VALUE_TEXT[] = "子码带起点，米";
inline constexpr char SUB_END_VALUE_TEXT[] = "子码带终点，米";
inline constexpr char PARENT_OPTION_TEXT[] = "旧码带的母码带起点和终点，米";

// A generation's refusals: "终点过长，缺少码文件 im46.html", "码带区间超出码本 46 的范围".
[[nodiscard]] std::string book_page_missing_text(std::int64_t book_size);
[[nodiscard]] std::string outside_book_text(std::int64_t book_size);

}  // namespace tape::old_tape
