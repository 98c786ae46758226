// What the code-page pipeline says of a page it cannot use: the one table of its texts. Pure functions; safe
// from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tape {

// "码文件 … 应只含一个 svg 图形，实际含 2 个"
[[nodiscard]] std::string not_one_drawing_text(const std::string& page, std::size_t drawings);
// "码文件 …: " + why: a page's own failure, named by its page.
[[nodiscard]] std::string code_page_failure_text(const std::string& page, const std::string& why);
// "坐标不是数字: …"
[[nodiscard]] std::string coordinate_not_a_number_text(std::string_view number);
// "UTF-8 解码失败: 位置 5 处的字节 0xfe 无效"
[[nodiscard]] std::string undecodable_byte_text(std::size_t position, std::string_view hex);
inline constexpr char PAGE_TOO_LARGE_TEXT[] = "HTML 解析失败: 页面过大";
inline constexpr char PARSE_FAILED_TEXT[] = "HTML 解析失败";
// "元素嵌套超过 1000 层，不是码图页面"
[[nodiscard]] std::string nested_too_deep_text(std::size_t depth);

}  // namespace tape
