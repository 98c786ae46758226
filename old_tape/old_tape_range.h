// Range entry and file names of the old-tape generator: the two typed texts become a checked pair of metres, a
// sub-tape is checked against its parent, and each kind of tape gets its file name. Pure functions.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace tape::old_tape {

inline constexpr std::string_view START_LABEL = "码带起点";
inline constexpr std::string_view END_LABEL = "码带终点";
inline constexpr std::string_view SUB_START_LABEL = "子码带起点";
inline constexpr std::string_view SUB_END_LABEL = "子码带终点";

// Parses both texts as metres and checks them in this order: finite, at most two decimals, start >= 0, end > 0,
// end > start. Throws InvalidInput with the first failing check's message, which names the values by the labels
// ("码带终点必须大于码带起点").
[[nodiscard]] std::pair<double, double> _parse_range(std::string_view start_text, std::string_view end_text,
                                                     std::string_view start_label = START_LABEL,
                                                     std::string_view end_label = END_LABEL);

// Metres in file names, the parent line and messages: the shortest text that reads back as the value ("20.0",
// "12.34"), so that 12.34 and 12.3 never share a file name.
[[nodiscard]] std::string metres_text(double metres);

// Throws InvalidInput "子码带必须在母码带 A~B m 范围内" unless parent_start <= sub_start and sub_end <= parent_end.
void check_sub_range(double sub_start, double sub_end, double parent_start, double parent_end);

// "0.0_12.5.html".
[[nodiscard]] std::string parent_file_name(double start, double end);

// "0.0_12.5_sub_3.0_4.25.html".
[[nodiscard]] std::string sub_file_name(double parent_start, double parent_end, double sub_start, double sub_end);

// "母码带: 0.0 ~ 20.0 m", shown on the sub-tape page.
[[nodiscard]] std::string parent_info_text(double parent_start, double parent_end);

}  // namespace tape::old_tape
