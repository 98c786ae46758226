// What tapegen says to a person: its help (the introduction, the usage lines of the commands no kind gives,
// the commands' and options' descriptions, the footer) and the lines its print commands write. The kinds give
// their own tape commands' help; printing's vocabulary (the bars' names, a correction's factors, the
// calibrate command) stands in printing_text.h and comes in as arguments, so that tapegen itself links no
// printing. Pure functions.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace tape::cli {

// The usage lines: "tapegen NAME VALUES..." for a kind's tape command, the options of every tape command in
// one column after them, the photo commands' heads and options, the print commands, and the help.
inline constexpr char PROGRAM[] = "tapegen";
inline constexpr char TAPE_OPTIONS_USAGE[] = "[--codes DIR] [--out DIR] [--pdf PAPER]";
inline constexpr char LOCATE_USAGE[] = "tapegen locate PHOTO...";
inline constexpr char LOCATE_OPTIONS_USAGE[] = "[--json]";
inline constexpr char REPAIR_USAGE[] = "tapegen repair PHOTO...";
inline constexpr char REPAIR_OPTIONS_USAGE[] =
    "[--margin N] [--pdf PAPER] [--codes DIR] [--out DIR] [--json]";
// A command's name and its usage lines.
inline constexpr std::pair<const char*, const char*> PRINT_USAGE_LINES[] = {
    {"print", "tapegen print PDF... [--printer NAME]"},
    {"printers", "tapegen printers"},
    {"calibrate",
     "tapegen calibrate --printer NAME --paper PAPER [--measured ALONG ACROSS | --reset]\ntapegen calibrate "
     "--list"},
};
inline constexpr char HELP_USAGE[] = "tapegen --help";

// The help's first line, before the usage lines, and what it ends with.
inline constexpr char INTRODUCTION[] =
    "制作与两个窗口程序相同的码带，或按照片制作修复片，或按实际大小打印打印文件；数值的单位是米。";
inline constexpr char FOOTER[] =
    R"(新码带的第二个及以后的文件在 .html 前加 _part2、_part3……；打印文件与码带文件同名，扩展名为 .pdf。
进度行写到标准输出；失败时，标准错误上的一行就是窗口错误框中的文字。以 "-" 开头的数值（-inf、-.5）
照样是数值，由输入检查说明原因。

退出状态: 0 完成；1 生成或文件夹失败；2 输入无效或命令行无法识别；130 被中断（不会留下写了一半的文件）。
打印: 0 表示打印系统已收下每一页；2 表示打印文件或打印机不合适，什么也没有打印。
)";

// The options of every tape command.
inline constexpr char CODES_OPTION_TEXT[] = "码图文件夹（默认: tapegen 旁边的 code_ims）";
inline constexpr char OUT_OPTION_TEXT[] = "码带文件的文件夹（默认: tapegen 旁边的 Vantrel）";
inline constexpr char PDF_OPTION_TEXT[] =
    "每个码带文件旁边的打印文件的纸张: a4、a3、letter 或 roll:宽x长（毫米）";

// The photo commands.
inline constexpr char LOCATE_COMMAND_TEXT[] = "照片上的码带在哪里，以及读不出的列";
inline constexpr char REPAIR_COMMAND_TEXT[] = "替换照片上损坏处的修复片，打印并读回校验";
inline constexpr char PHOTO_VALUE_TEXT[] = "同一段码带的照片，多张须一致";
inline constexpr char JSON_OPTION_TEXT[] = "以一个 JSON 对象回答";
// "修复片在损坏处两侧多带的整列数（0–50）"
[[nodiscard]] std::string margin_option_text(std::int64_t most);
inline constexpr char PIECE_PDF_OPTION_TEXT[] = "打印文件的纸张（默认 a4）";
inline constexpr char PIECE_CODES_OPTION_TEXT[] = "码图文件夹";
inline constexpr char PIECE_OUT_OPTION_TEXT[] = "修复片的文件夹";

// The print commands.
inline constexpr char PRINT_COMMAND_TEXT[] = "按实际大小（100%）打印打印文件，按打印机的校准缩放";
inline constexpr char PRINT_FILES_VALUE_TEXT[] = "本程序写的打印文件（.pdf）";
inline constexpr char PRINT_PRINTER_OPTION_TEXT[] = "打印机（默认: 系统的默认打印机）";
inline constexpr char PRINTERS_COMMAND_TEXT[] = "列出打印机，标出默认打印机";
inline constexpr char CALIBRATE_COMMAND_TEXT[] = "打印校准页，保存量得的长度，清除或列出打印机校准";
inline constexpr char LIST_OPTION_TEXT[] = "列出保存的打印机校准";
inline constexpr char CALIBRATE_PRINTER_OPTION_TEXT[] = "打印机";
inline constexpr char PAPER_OPTION_TEXT[] = "纸张: a4、a3、letter 或 roll:宽x长（毫米）";
inline constexpr char MEASURED_OPTION_TEXT[] = "校准页上两条线段量得的长度，毫米";
inline constexpr char RESET_OPTION_TEXT[] = "清除这台打印机在这种纸上的校准";

// The lines the print commands write.
// "已交给打印机 A: a.pdf（7 页）" and, for a page printed with a correction, "，" + its line.
[[nodiscard]] std::string printed_file_line(const std::string& sent, const std::string& correction);
// "已清除打印机 A 在纸张 a4 上的校准"; "打印机 A 在纸张 a4 上没有保存的校准".
[[nodiscard]] std::string calibration_cleared_text(const std::string& printer, const std::string& paper);
[[nodiscard]] std::string no_stored_calibration_text(const std::string& printer, const std::string& paper);
// "已保存打印机 A 在纸张 a4 上的校准：沿码带 ×0.9960，横向
// ×1.0050；以后在这台打印机上用这种纸打印时按它缩放", `factors` as printing's correction_factors_text gives
// them.
[[nodiscard]] std::string calibration_saved_text(const std::string& printer, const std::string& paper,
                                                 const std::string& factors);
// "校准页已交给打印机 A。" + what to measure + "，然后运行 " + the command that stores it.
[[nodiscard]] std::string calibration_sheet_sent_text(const std::string& printer, const std::string& measure,
                                                      const std::string& command);

}  // namespace tape::cli
