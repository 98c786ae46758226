// What the print files say when a code's drawing cannot be drawn: the failure, and the reasons a drawing is
// refused. Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tape::print {

// "无法绘制码 15 的图形: " + reason.
[[nodiscard]] std::string drawing_failure_text(std::int32_t code, std::string_view reason);

// The reasons, each a short clause.
inline constexpr std::string_view NOT_ONE_SVG_TEXT = "图形应是一个 svg 元素，前后只有空白和注释";
// "元素嵌套超过 64 层"
[[nodiscard]] std::string too_deep_text(std::size_t limit);
// "不支持的元素 image"
[[nodiscard]] std::string unsupported_element_text(std::string_view element);
// "不支持 rect 元素的属性 clip-path"
[[nodiscard]] std::string unsupported_attribute_text(std::string_view element, std::string_view attribute);
// "不支持 rect 元素的样式 clip-path"
[[nodiscard]] std::string unsupported_property_text(std::string_view element, std::string_view property);
// "rect 元素缺少属性 width"
[[nodiscard]] std::string missing_attribute_text(std::string_view element, std::string_view attribute);
// "属性 width 的值无法读取: “abc”"
[[nodiscard]] std::string unreadable_value_text(std::string_view attribute, std::string_view value);
// "属性 width 的值为负"
[[nodiscard]] std::string negative_value_text(std::string_view attribute);
// "属性 fill 引用了其他元素（渐变、图案等不支持）"
[[nodiscard]] std::string reference_text(std::string_view attribute);
inline constexpr std::string_view FONT_RELATIVE_LENGTH_TEXT = "长度用了 em 或 ex 单位，它们取决于页面的字体";
inline constexpr std::string_view UNUSABLE_NUMBER_TEXT = "数值超出可用范围";
inline constexpr std::string_view EMPTY_SIZE_TEXT = "图形的宽、高或 viewBox 为 0";
// The drawing library's own words, for what it alone knows: "cairo: invalid matrix".
[[nodiscard]] std::string drawing_library_text(std::string_view library, std::string_view message);

}  // namespace tape::print
