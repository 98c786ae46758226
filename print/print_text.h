// What print files and their papers say to a person: the instructions and checks printed on the pages, the
// strips' and pages' numbering, and the refusals of papers, layouts and the print font. The print layer's
// table of texts (the refusals of a code's drawing stand in drawing_text.h). Pure functions; safe from any
// thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tape::print {

// Printed on the pages.
inline constexpr std::string_view SHEET_CHECK_CAPTION =
    "请用尺测量：此线段应为 100 mm，右侧竖线应为 40 mm；否则请以 100%（实际大小）重新打印";
inline constexpr std::string_view ROLL_REMINDER = "长线应为 100 mm，短线应为 40 mm";
inline constexpr std::string_view CROSS_CAPTION = "40 mm";
// What the first page says, in order: print at actual size, measure both bars, cut through both marks, lay
// the strips in order butt-joined.
inline const std::vector<std::string> INSTRUCTIONS = {
    "按实际大小（100%）打印，不要缩放",
    "量两条线段：应为 100 mm 和 40 mm",
    "沿每段两端的裁切标记剪开",
    "按编号顺序首尾对接，切边紧贴",
};
// Between instructions on one line of a roll; between the pieces of a strip's line.
inline constexpr std::string_view INSTRUCTION_SEPARATOR = "，";
inline constexpr std::string_view STRIP_SEPARATOR = "  ";
// A sheet's one line of instructions: "打印与拼接：…；…。"
[[nodiscard]] std::string sheet_instructions_text(const std::vector<std::string>& phrases);
[[nodiscard]] std::string stretch_metres_text(const std::string& from,
                                              const std::string& to);                  // "0.00–2.00 m"
[[nodiscard]] std::string strip_number_text(std::int64_t number, std::int64_t count);  // "3/12"
[[nodiscard]] std::string page_number_text(std::int64_t number, std::int64_t count);   // "第 2/5 页"

// A layout that cannot be printed.
inline constexpr char NO_PRINTABLE_COLUMN_TEXT[] = "码带没有可打印的列";
[[nodiscard]] std::string label_too_long_text(std::int64_t label);  // "码带标签过长，无法打印: …"

// The PDF writer's own failures: "无法写入 PDF 文件 …: " + why, the whys, "码 12 没有图形",
// "码带的列数与码行不符: 3 列，码行有 3 和 2 个码", "无法压缩 PDF 的数据流: zlib 错误 -2".
[[nodiscard]] std::string cannot_write_pdf_text(const std::string& path, std::string_view why);
inline constexpr std::string_view UNREADABLE_PAGE_TEXT = "cairo 写出的页面无法识别";
inline constexpr std::string_view UNREADABLE_RESOURCES_TEXT = "cairo 写出的页面资源无法识别";
inline constexpr std::string_view NO_CATALOG_TEXT = "找不到 PDF 的目录对象";
[[nodiscard]] std::string code_without_drawing_text(std::int32_t code);
[[nodiscard]] std::string columns_mismatch_text(std::int64_t columns, std::size_t top, std::size_t bottom);
[[nodiscard]] std::string cannot_compress_text(int status);

// "pdf 文件已保存至…"
[[nodiscard]] std::string print_file_saved_text(const std::string& path);

// The papers.
inline constexpr std::string_view ACCEPTED_PAPERS_TEXT =
    "可用: a4, a3, letter, roll:宽x长（毫米，如 roll:60x1000）";
[[nodiscard]] std::string unknown_paper_text(std::string_view paper);  // "未知的纸张: 'b5'，可用: …"
[[nodiscard]] std::string unreadable_roll_text(std::string_view text);  // "纸卷尺寸无法识别: '…'，应为 …"
[[nodiscard]] std::string no_paper_text();                              // "没有给出纸张，可用: …"
[[nodiscard]] std::string roll_too_wide_text(const std::string& width);  // "纸卷宽度 … mm 超过 …"
[[nodiscard]] std::string roll_too_long_text(const std::string& length, const std::string& width);
[[nodiscard]] std::string roll_too_narrow_text(const std::string& width);  // "… 宽度至少为 55 mm"
[[nodiscard]] std::string roll_too_short_text(const std::string& length);  // "… 长度至少为 166 mm"

// The print font: "找不到打印字体 WenQuanYi Micro Hei（Debian 软件包 fonts-wqy-microhei）: " + why, and the
// reasons.
[[nodiscard]] std::string missing_font_text(const std::string& why);
inline constexpr char FREETYPE_UNUSABLE_TEXT[] = "FreeType 无法使用";
inline constexpr char FONTCONFIG_UNUSABLE_TEXT[] = "fontconfig 无法使用";
inline constexpr char FONT_NOT_INSTALLED_TEXT[] = "未安装";
inline constexpr char NO_FONT_FILE_TEXT[] = "没有字体文件";
[[nodiscard]] std::string cannot_open_font_text(const std::string& file);  // "无法打开 …"
[[nodiscard]] std::string not_the_font_text(const std::string& file);      // "… 不是这种字体"

}  // namespace tape::print
