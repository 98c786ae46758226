// What printing says to a person: the refusals before anything prints, the lines of a print sent, the
// calibration's texts. One table for tapegen and both windows; the tests compare against these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "paper.h"

namespace tape::printing {

inline constexpr char HTML_NOT_PRINT_FILE_TEXT[] =
    "是码带文件（HTML），不是打印文件：请打印它旁边同名的 .pdf（在窗口中选择打印纸张后生成，或用 tapegen 的 "
    "--pdf PAPER）";
inline constexpr char NOT_PDF_TEXT[] = "不是 PDF 文件";
inline constexpr char OTHER_PDF_TEXT[] =
    "不是本程序写的打印文件：只打印码带生成器写的打印文件，其他 PDF 请用别的程序打印";
inline constexpr char NO_PRINTER_TEXT[] = "没有打印机";
inline constexpr char NO_DEFAULT_PRINTER_TEXT[] =
    "没有默认打印机：请用 --printer 指定一台（tapegen printers 列出打印机）";
inline constexpr char DEFAULT_MARK_TEXT[] = "（默认）";
inline constexpr char NO_CALIBRATION_TEXT[] = "没有保存的打印机校准";
inline constexpr char MEASURE_TEXT[] = "用钢尺测量两条线段的长度，精确到 0.5 mm";
inline constexpr char CALIBRATION_SHEET_TITLE[] = "打印机校准";
inline constexpr char ALONG_NAME[] = "沿码带";
inline constexpr char ACROSS_NAME[] = "横向";

// "A4（297 × 210 mm）", "卷纸 60 × 1000 mm", "卷纸宽 60 mm": a print file's paper as a person knows it;
// `length_known` false for a roll whose page length the file cannot tell (it holds one page).
[[nodiscard]] std::string paper_name(const print::Paper& paper, bool length_known = true);

// "210 × 297 mm": a size as the printer feeds it, in millimetres with at most one decimal.
[[nodiscard]] std::string size_name(double width_mm, double length_mm);

// "已按打印机校准：沿码带 ×0.9960，横向 ×1.0050": the line a page printed with a correction carries.
[[nodiscard]] std::string correction_line(double along, double across);

// "已交给打印机 NAME: FILE（7 页）": a print file the printing system has taken.
[[nodiscard]] std::string sent_line(std::string_view printer, std::string_view file, std::int64_t pages);

}  // namespace tape::printing
