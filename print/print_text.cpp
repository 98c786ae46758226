/*
 * Builds the print layer's messages by joining fixed Chinese wording with the caller's values. The
 * functions share no state, check no ranges and need no order of calls. Lengths arrive as text
 * already formatted, so their rounding is the caller's, while integers are written plainly by
 * std::to_string.
 */
#include "print_text.h"

#include "print_geometry.h"

namespace tape::print {

std::string sheet_instructions_text(const std::vector<std::string>& phrases) {
  std::string joined;
  // The inner parentheses matter: without them the conditional would take in the phrase too, and
  // joined would stay empty. An empty list leaves only the heading and the full stop.
  for (const std::string& phrase : phrases) joined += (joined.empty() ? "" : "；") + phrase;
  return "打印与拼接：" + joined + "。";
}

std::string stretch_metres_text(const std::string& from, const std::string& to) {
  return from + "–" + to + " m";
}

std::string strip_number_text(std::int64_t number, std::int64_t count) {
  return std::to_string(number) + "/" + std::to_string(count);
}

std::string page_number_text(std::int64_t number, std::int64_t count) {
  // The number is printed as given, so a caller holding PrintPage::index, which counts from 0, has
  // to add 1.
  return "第 " + std::to_string(number) + "/" + std::to_string(count) + " 页";
}

std::string label_too_long_text(std::int64_t label) {
  return "码带标签过长，无法打印: " + std::to_string(label);
}

std::string cannot_write_pdf_text(const std::string& path, std::string_view why) {
  // The view is copied into a string because operator+ does not generally join std::string and
  // std::string_view.
  return "无法写入 PDF 文件 " + path + ": " + std::string(why);
}

std::string code_without_drawing_text(std::int32_t code) {
  return "码 " + std::to_string(code) + " 没有图形";
}

std::string columns_mismatch_text(std::int64_t columns, std::size_t top, std::size_t bottom) {
  return "码带的列数与码行不符: " + std::to_string(columns) + " 列，码行有 " + std::to_string(top) + " 和 " +
         std::to_string(bottom) + " 个码";
}

std::string cannot_compress_text(int status) {
  return "无法压缩 PDF 的数据流: zlib 错误 " + std::to_string(status);
}

std::string print_file_saved_text(const std::string& path) { return "pdf 文件已保存至" + path; }

std::string unknown_paper_text(std::string_view paper) {
  // The quotes keep an empty or blank name visible in the message.
  return "未知的纸张: '" + std::string(paper) + "'，" + std::string(ACCEPTED_PAPERS_TEXT);
}

std::string unreadable_roll_text(std::string_view text) {
  return "纸卷尺寸无法识别: '" + std::string(text) + "'，应为 roll:宽x长（毫米，如 roll:60x1000）";
}

std::string no_paper_text() { return "没有给出纸张，" + std::string(ACCEPTED_PAPERS_TEXT); }

std::string roll_too_wide_text(const std::string& width) {
  return "纸卷宽度 " + width + " mm 超过 PDF 页面的上限 5080 mm";
}

std::string roll_too_long_text(const std::string& length, const std::string& width) {
  // The suggested roll keeps the caller's width: "60" gives roll:60x1000.
  return "纸卷长度 " + length + " mm 超过 PDF 页面的上限 5080 mm（长卷请分页打印，如 roll:" + width +
         "x1000）";
}

std::string roll_too_narrow_text(const std::string& width) {
  // The minimum is literal text, so it must change together with the check that refuses the paper.
  return "纸卷宽度 " + width + " mm 放不下码带（带高 46.9 mm，两侧留裁切标记），宽度至少为 55 mm";
}

std::string roll_too_short_text(const std::string& length) {
  return "纸卷长度 " + length + " mm 放不下 100 mm 比例尺和一列码带（20 mm），长度至少为 166 mm";
}

std::string missing_font_text(const std::string& why) {
  return "找不到打印字体 " + std::string(PRINT_FONT_FAMILY) + "（Debian 软件包 " + PRINT_FONT_PACKAGE +
         "）: " + why;
}

std::string cannot_open_font_text(const std::string& file) { return "无法打开 " + file; }

std::string not_the_font_text(const std::string& file) { return file + " 不是这种字体"; }

}  // namespace tape::print
