/*
 * Builds the Chinese wording of drawing failures by plain concatenation, copying the names and
 * values it is given unchanged, with no escaping or shortening.
 */
#include "drawing_text.h"

namespace tape::print {

// The outer message that recording() wraps around a caught reason; drawing_refusal() returns the
// reason without it.
std::string drawing_failure_text(std::int32_t code, std::string_view reason) {
  return "无法绘制码 " + std::to_string(code) + " 的图形: " + std::string(reason);
}

std::string too_deep_text(std::size_t limit) { return "元素嵌套超过 " + std::to_string(limit) + " 层"; }

std::string unsupported_element_text(std::string_view element) {
  return "不支持的元素 " + std::string(element);
}

std::string unsupported_attribute_text(std::string_view element, std::string_view attribute) {
  return "不支持 " + std::string(element) + " 元素的属性 " + std::string(attribute);
}

std::string unsupported_property_text(std::string_view element, std::string_view property) {
  return "不支持 " + std::string(element) + " 元素的样式 " + std::string(property);
}

std::string missing_attribute_text(std::string_view element, std::string_view attribute) {
  return std::string(element) + " 元素缺少属性 " + std::string(attribute);
}

// An empty `value` leaves the two quotation marks side by side.
std::string unreadable_value_text(std::string_view attribute, std::string_view value) {
  return "属性 " + std::string(attribute) + " 的值无法读取: “" + std::string(value) + "”";
}

std::string negative_value_text(std::string_view attribute) {
  return "属性 " + std::string(attribute) + " 的值为负";
}

std::string reference_text(std::string_view attribute) {
  return "属性 " + std::string(attribute) + " 引用了其他元素（渐变、图案等不支持）";
}

// Unlike the reasons above, it adds no Chinese words of its own, only the colon between the two
// parts.
std::string drawing_library_text(std::string_view library, std::string_view message) {
  return std::string(library) + ": " + std::string(message);
}

}  // namespace tape::print
