// What printing says to a person: the refusals before anything prints, the printing systems' failures, the
// lines of a print sent, the calibration's texts and the lines its sheet prints. One table for tapegen and
// both windows; the tests compare against these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "calibration.h"
#include "paper.h"

namespace tape::printing {

// What a print file is refused for: `path` + " " + the reason.
inline constexpr char HTML_NOT_PRINT_FILE_TEXT[] =
    "是码带文件（HTML），不是打印文件：请打印它旁边同名的 .pdf（在窗口中选择打印纸张后生成，或用 tapegen 的 "
    "--pdf PAPER）";
inline constexpr char NOT_PDF_TEXT[] = "不是 PDF 文件";
inline constexpr char OTHER_PDF_TEXT[] =
    "不是本程序写的打印文件：只打印码带生成器写的打印文件，其他 PDF 请用别的程序打印";
// "无法读取打印文件 a.pdf"; "无法绘制打印文件 a.pdf 的第 2 页" (`page` counted from 1).
[[nodiscard]] std::string unreadable_print_file_text(const std::string& path);
[[nodiscard]] std::string undrawable_page_text(const std::string& path, std::int64_t page);

// The printers.
inline constexpr char NO_PRINTER_TEXT[] = "没有打印机";
inline constexpr char NO_DEFAULT_PRINTER_TEXT[] =
    "没有默认打印机：请用 --printer 指定一台（tapegen printers 列出打印机）";
inline constexpr char DEFAULT_MARK_TEXT[] = "（默认）";
// "没有名为 A 的打印机（tapegen printers 列出打印机）"
[[nodiscard]] std::string no_such_printer_text(const std::string& printer);

// What a printer cannot print, found before anything prints. What is printed is named as "打印文件 a.pdf "
// (print_file_subject) or CALIBRATION_SHEET_SUBJECT; the sides of the paper as fed are
// PAPER_SIDE_NAMES[side], left, right, top and bottom, and a mark is CUT_MARK_NAME or SCALE_BAR_NAME.
[[nodiscard]] std::string print_file_subject(const std::string& file_name);
inline constexpr char CALIBRATION_SHEET_SUBJECT[] = "校准页";
inline constexpr const char* PAPER_SIDE_NAMES[] = {"左边", "右边", "上边（先进纸的一边）", "下边"};
inline constexpr char CUT_MARK_NAME[] = "裁切标记";
inline constexpr char SCALE_BAR_NAME[] = "比例尺";
// "打印机 A 在纸的左边 4.2 mm 以内不能打印，而打印文件 a.pdf 第 1 页的裁切标记离这条纸边只有 3.0 mm：请换一台
// 能打印到纸边的打印机，或在打印机的设置中选用无边距打印" (the lengths rounded to 0.1 mm).
[[nodiscard]] std::string unprintable_margin_text(const std::string& printer, std::string_view side,
                                                  double margin_mm, const std::string& subject,
                                                  std::int64_t page, std::string_view mark,
                                                  double distance_mm);
// "打印文件 a.pdf 的页长 5000.0 mm，打印机 A 最长只能进纸 3000.0 mm：请用不长于它的页长重新生成打印文件（如
// roll:60x3000）"
[[nodiscard]] std::string page_too_long_text(const std::string& subject, double length_mm,
                                             const std::string& printer, double longest_mm,
                                             const std::string& shorter_paper);
// "打印机 A 不能用A4（297 × 210 mm）的纸", with the paper as paper_name gives it.
[[nodiscard]] std::string paper_not_taken_text(const std::string& printer, const std::string& paper);
// "打印机 A 选的纸是 100 × 50 mm，而打印文件的纸是A4（297 × 210 mm）", with the sizes as size_name and
// paper_name give them.
[[nodiscard]] std::string paper_mismatch_text(const std::string& printer, const std::string& chosen_size,
                                              const std::string& paper);

// The printing systems' failures: "打印机 A 没有接受打印任务: " + why, and the whys of each system.
[[nodiscard]] std::string job_refused_text(const std::string& printer, const std::string& why);
// CUPS: "无法询问打印系统 CUPS: " + why, "无法连接打印系统 CUPS: " + why, "无法询问打印机 A: " + why, where
// why is CUPS's own error or UNKNOWN_ERROR_TEXT.
[[nodiscard]] std::string cannot_ask_cups_text(const std::string& why);
[[nodiscard]] std::string cannot_reach_cups_text(const std::string& why);
[[nodiscard]] std::string cannot_ask_printer_text(const std::string& printer, const std::string& why);
inline constexpr char UNKNOWN_ERROR_TEXT[] = "未知错误";
inline constexpr char CANNOT_COMPRESS_PAGE_TEXT[] = "无法压缩打印页";
// The Windows print system.
inline constexpr char NO_PRINTER_SETTINGS_TEXT[] = "无法读取打印机的设置";
inline constexpr char CANNOT_OPEN_PRINTER_TEXT[] = "无法打开打印机";
inline constexpr char JOB_NOT_STARTED_TEXT[] = "打印系统没有开始打印任务";
inline constexpr char PAGE_NOT_STARTED_TEXT[] = "打印系统没有接受新的一页";
inline constexpr char ROWS_NOT_TAKEN_TEXT[] = "无法把打印页交给打印机";
inline constexpr char PAGE_NOT_TAKEN_TEXT[] = "打印系统没有接受这一页";
inline constexpr char JOB_NOT_TAKEN_TEXT[] = "打印系统没有接受打印任务";

// "A4（297 × 210 mm）", "卷纸 60 × 1000 mm", "卷纸宽 60 mm": a print file's paper as a person knows it;
// `length_known` false for a roll whose page length the file cannot tell (it holds one page).
[[nodiscard]] std::string paper_name(const print::Paper& paper, bool length_known = true);

// "210 × 297 mm": a size as the printer feeds it, in millimetres with at most one decimal.
[[nodiscard]] std::string size_name(double width_mm, double length_mm);

// "沿码带 ×0.9960，横向 ×1.0050": a correction's two factors.
[[nodiscard]] std::string correction_factors_text(double along, double across);

// "已按打印机校准：沿码带 ×0.9960，横向 ×1.0050": the line a page printed with a correction carries.
[[nodiscard]] std::string correction_line(double along, double across);

// "已交给打印机 NAME: FILE（7 页）": a print file the printing system has taken.
[[nodiscard]] std::string sent_line(std::string_view printer, std::string_view file, std::int64_t pages);

// The calibration.
inline constexpr char NO_CALIBRATION_TEXT[] = "没有保存的打印机校准";
inline constexpr char MEASURE_TEXT[] = "用钢尺测量两条线段的长度，精确到 0.5 mm";
inline constexpr char CALIBRATION_SHEET_TITLE[] = "打印机校准";
inline constexpr char ALONG_NAME[] = "沿码带";
inline constexpr char ACROSS_NAME[] = "横向";
inline constexpr char NO_SETTINGS_FOLDER_TEXT[] = "系统没有给出保存设置的文件夹，无法保存打印机校准";
// A measured length refused, `name` ALONG_NAME or ACROSS_NAME: "沿码带的长度应为正的毫米数（如
// 250.5），而不是 'abc'"; "沿码带的线段应为 250 mm，量得 240 mm，相差 4.0 %，超过 3
// %：校准页可能在打印时被缩放了…" (`measured` as typed, in plain millimetres; `deviation` a share).
[[nodiscard]] std::string not_millimetres_text(std::string_view name, std::string_view text);
[[nodiscard]] std::string measured_off_bar_text(std::string_view name, double bar_mm,
                                                const std::string& measured, double deviation);
// "打印机校准文件 /home/a/.config/codetape/printer_calibration.txt 的第 3 行无法识别"
[[nodiscard]] std::string unreadable_calibration_line_text(const std::string& file, int line);
// "打印机 NAME  纸张 a4  沿码带 ×0.9960  横向 ×1.0050": a stored correction as --list shows it.
[[nodiscard]] std::string stored_line(const StoredCorrection& stored);
// "用钢尺测量两条线段的长度，精确到 0.5 mm（沿码带应为 250 mm，横向应为 180 mm）": what to measure once the
// sheet of `bars` is printed.
[[nodiscard]] std::string measure_bars_text(const CalibrationBars& bars);
// "tapegen calibrate --printer A --paper a4 --measured 沿码带 横向": the command that stores what was
// measured, `paper` as print::paper_text gives it.
[[nodiscard]] std::string calibrate_command_text(const std::string& printer, const std::string& paper);

// The calibration sheet's lines, in order: what it is for ("打印机校准：A，A4（297 × 210 mm）"), how to
// measure, which bar is which ("长线沿码带，应为 250 mm；短线横向，应为 180 mm"), and where to enter the
// lengths.
[[nodiscard]] std::vector<std::string> calibration_sheet_lines(const std::string& printer,
                                                               const print::Paper& paper,
                                                               const CalibrationBars& bars);
// "沿码带 250 mm": the label beside a bar of the sheet, `name` ALONG_NAME or ACROSS_NAME.
[[nodiscard]] std::string bar_label(std::string_view name, double bar_mm);

}  // namespace tape::printing
