/*
 * Joins fixed Chinese wording with the caller's paths, page names, labels or numbers and returns a
 * new string. Values go in as given, without checks or quoting, so a caller passes quotes and
 * already formatted numbers itself. Prefixes for error boxes are put in front elsewhere, by
 * shown_failure.
 */
#include "core_text.h"

#include "number_text.h"

namespace tape {

std::string output_folder_missing_text(const std::string& folder) {
  return "输出文件夹路径不存在: " + folder;
}

std::string code_folder_missing_text(const std::string& folder) {
  return "请将 code_ims 文件夹放在程序同一目录下:\n" + folder;
}

std::string elapsed_line(double milliseconds) {
  return "段落处理执行耗时: " + fixed_text(milliseconds, 4) + " 毫秒";
}

std::string document_saved_text(const std::string& path) { return "html 文件已保存至" + path; }

std::string same_drawing_text(const std::string& first_page, const std::string& second_page) {
  return first_page + " 与 " + second_page + " 的图形相同";
}

// The generation passes the page's path as page_of gives it, not just the file name as for
// same_drawing_text, or code_text when the plan has no page_of.
std::string unprintable_drawing_text(const std::string& page, const std::string& why) {
  return "码文件 " + page + " 的图形无法画进打印文件: " + why;
}

std::string code_text(long long code) { return "码 " + std::to_string(code); }

std::string position_not_finite_text(const std::string& metres) {
  return "码带位置不是有限的数字: " + metres;
}

std::string position_out_of_range_text(const std::string& metres) {
  return "码带位置超出可处理的范围: " + metres + " m";
}

std::string not_a_number_text(const std::string& quoted) { return "不是有效的数字: " + quoted; }

// The label is copied into a string first because a string_view cannot be joined with +.
std::string undecidable_decimals_text(std::string_view label, const std::string& value) {
  return "无法确定" + std::string(label) + "的小数位数: " + value;
}

std::string must_be_finite_text(std::string_view label) { return std::string(label) + "必须是有限的数字"; }

std::string must_not_be_negative_text(std::string_view label) {
  return std::string(label) + "必须大于或等于零";
}

std::string must_be_positive_text(std::string_view label) { return std::string(label) + "必须大于零"; }

}  // namespace tape
