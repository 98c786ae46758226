// What the core says to a person: the folder checks, the progress lines of a generation and its refusals,
// the entry checks of metres. The one table of the core's texts; the windows, tapegen and the tests take them
// from here. Pure functions; safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace tape {

// The folder checks before a generation.
[[nodiscard]] std::string output_folder_missing_text(const std::string& folder);  // "输出文件夹路径不存在: …"
// "请将 code_ims 文件夹放在程序同一目录下:\n…"
[[nodiscard]] std::string code_folder_missing_text(const std::string& folder);

// A generation's progress lines on standard output.
inline constexpr char GENERATION_START_LINE[] = "开始处理,请稍等...";
inline constexpr char GENERATION_DONE_LINE[] = "所有码带段处理完成";
[[nodiscard]] std::string elapsed_line(double milliseconds);  // "段落处理执行耗时: 12.3456 毫秒"
[[nodiscard]] std::string document_saved_text(const std::string& path);  // "html 文件已保存至…"

// A generation's refusals and failures.
inline constexpr char NOTHING_TO_GENERATE_TEXT[] = "所选区间没有可生成的码带内容";
// "im1.html 与 im2.html 的图形相同": two codes of the tape would print one drawing.
[[nodiscard]] std::string same_drawing_text(const std::string& first_page, const std::string& second_page);
// "码文件 … 的图形无法画进打印文件: …"
[[nodiscard]] std::string unprintable_drawing_text(const std::string& page, const std::string& why);
inline constexpr char NO_DRAWING_TEXT[] = "没有图形";
[[nodiscard]] std::string code_text(long long code);  // "码 12": a code named without its page
inline constexpr char UNKNOWN_FAILURE_TEXT[] = "未知错误";
// What follows the failures of documents whose print files were therefore not written.
inline constexpr char UNWRITTEN_PRINT_FILES_TEXT[] = "未生成的打印文件:";
[[nodiscard]] std::string position_not_finite_text(const std::string& metres);  // "码带位置不是有限的数字: …"
[[nodiscard]] std::string position_out_of_range_text(
    const std::string& metres);  // "码带位置超出可处理的范围: … m"

// The checks of typed metres; `label` names the entry ("码带起点").
[[nodiscard]] std::string not_a_number_text(const std::string& quoted);  // "不是有效的数字: '…'"
[[nodiscard]] std::string undecidable_decimals_text(std::string_view label, const std::string& value);
inline constexpr char TOO_MANY_DECIMALS_TEXT[] = "最多保留小数点后两位，请重新输入！";
[[nodiscard]] std::string must_be_finite_text(std::string_view label);        // "…必须是有限的数字"
[[nodiscard]] std::string must_not_be_negative_text(std::string_view label);  // "…必须大于或等于零"
[[nodiscard]] std::string must_be_positive_text(std::string_view label);      // "…必须大于零"

}  // namespace tape
