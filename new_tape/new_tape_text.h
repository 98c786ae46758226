// What the new-tape generator says to a person: its window's title, its entry refusals, the names of its
// kind, and what its generation says. The one table of the program's texts. Pure functions; safe from any
// thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tape::new_tape {

inline constexpr char WINDOW_TITLE[] = "新码带生成器";

// The entries, as the refusals name them.
inline constexpr std::string_view START_LABEL = "码带起点";
inline constexpr std::string_view END_LABEL = "码带终点";
inline constexpr std::string_view END_AFTER_START_TEXT = "码带终点必须大于起点";
inline constexpr std::string_view END_TOO_LARGE_TEXT = "码带终点必须小于或等于4800";

// The kind as photos and repairs name it.
inline constexpr char FAMILY_NAME[] = "新码带";
inline constexpr char PROGRAM_NAME[] = "新码带生成器（Brindlex）";
// A stretch of new tape typed for placing photos.
inline constexpr char TAPE_NOT_FINITE_TEXT[] = "码带的起点和终点必须是有限的数字";
inline constexpr char TAPE_START_NEGATIVE_TEXT[] = "码带起点必须大于或等于零";

// What a print file calls the tape, its metres as typed: "新码带 0–800 m".
[[nodiscard]] std::string new_tape_title(double start, double end);

// How tapegen offers the kind: its command, its values and the photo commands' flag that names it.
// "新码带（码本 700，END 至多 4800），每 100 m 一个文件"
[[nodiscard]] std::string new_command_text(std::int32_t book_size, double max_end_metres);
inline constexpr char START_VALUE_TEXT[] = "码带起点，米";
inline constexpr char END_VALUE_TEXT[] = "码带终点，米";
inline constexpr char NEW_OPTION_TEXT[] = "码带是新码带";

// "码带段2处理完成", once segment 2's document is written.
[[nodiscard]] std::string segment_done_line(std::int64_t segment);

}  // namespace tape::new_tape
