/*
 * Builds the failure sentences for code pages, inserting the caller's values as they are.
 */
#include "code_page_text.h"

namespace tape {

std::string not_one_drawing_text(const std::string& page, std::size_t drawings) {
  return "码文件 " + page + " 应只含一个 svg 图形，实际含 " + std::to_string(drawings) + " 个";
}

// code_page_drawing rethrows a processing failure through this, because inner texts such as
// coordinate_not_a_number_text's don't name the page.
std::string code_page_failure_text(const std::string& page, const std::string& why) {
  return "码文件 " + page + ": " + why;
}

std::string coordinate_not_a_number_text(std::string_view number) {
  return "坐标不是数字: " + std::string(number);
}

std::string undecodable_byte_text(std::size_t position, std::string_view hex) {
  return "UTF-8 解码失败: 位置 " + std::to_string(position) + " 处的字节 " + std::string(hex) + " 无效";
}

// `depth` is the limit that was exceeded, not the depth reached.
std::string nested_too_deep_text(std::size_t depth) {
  return "元素嵌套超过 " + std::to_string(depth) + " 层，不是码图页面";
}

}  // namespace tape
