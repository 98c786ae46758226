// What the development tools say to a person: their help and their failures. The tools layer's table of
// texts, for make_code_pages and make_icons. Pure functions.
#pragma once

#include <string>

namespace tape::tools {

// make_code_pages.
inline constexpr char CODE_PAGES_PROGRAM[] = "make_code_pages";
inline constexpr char CODE_PAGES_DESCRIPTION[] =
    "在 DIR 中写出 im1.html .. imN.html（DIR 不存在时新建）：每页一个内联 svg，画出编号为码号的\n"
    "DICT_6X6_1000 ArUco 标记。";
inline constexpr char CODE_PAGES_USAGE[] = "make_code_pages DIR [--count N]";
inline constexpr char CODE_PAGES_DIR_TEXT[] = "码图文件夹";
inline constexpr char CODE_PAGES_COUNT_TEXT[] = "码图页数（DICT_6X6_1000 有 1 到 999 的标记）";
// "无法写入 code_ims/im1.html"
[[nodiscard]] std::string cannot_write_page_text(const std::string& path);

// make_icons.
inline constexpr char ICONS_PROGRAM[] = "make_icons";
inline constexpr char ICONS_DESCRIPTION[] =
    "在 DIR 中画出各程序的图标（一段码带：两排方形标记和刻度）：.ico 和各尺寸的 .png。";
inline constexpr char ICONS_USAGE[] = "make_icons DIR";
inline constexpr char ICONS_DIR_TEXT[] = "图标文件夹";
inline constexpr char CANNOT_WRITE_PNG_TEXT[] = "cairo cannot write a PNG";
// "cannot write icons/tapegen.ico"
[[nodiscard]] std::string cannot_write_icon_text(const std::string& path);

// "make_icons: cannot write icons/tapegen.ico": a tool's failure on standard error.
[[nodiscard]] std::string tool_failure_text(const std::string& program, const std::string& what);

}  // namespace tape::tools
