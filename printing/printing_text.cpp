/*
 * Assembles messages by joining fixed Chinese wording with names, counts and lengths the caller
 * passes in. Nothing here decides whether a message applies: the caller has already made the check
 * and hands over its numbers. Lengths go through one of three local formatters, which differ in
 * how many decimals they show. Longer texts are built from shorter ones, the calibration sheet's
 * lines from the paper's name, the bar lengths and the command to run, so changing a small helper
 * rewords each text that uses it. No state is kept between calls.
 */
#include "printing_text.h"

#include <cmath>

#include "number_text.h"

namespace tape::printing {

namespace {

// Shows a decimal only when one is left after rounding to 0.1 mm: 297.04 becomes 297.0 and reads
// "297", while 215.9 stays "215.9".
std::string millimetres(double value) {
  const double tenths = std::round(value * 10) / 10;
  // The exact comparison of doubles works because a tenths count divisible by 10, such as 2970,
  // divides to exactly 297.
  return fixed_text(tenths, tenths == std::round(tenths) ? 0 : 1);
}

// "4.2": a length in a refusal, rounded to 0.1 mm.
std::string tenths_text(double mm) { return fixed_text(std::round(mm * 10) / 10, 1); }

// "250 mm": a bar's length, in whole millimetres.
std::string whole_mm_text(double mm) { return fixed_text(mm, 0) + " mm"; }

}  // namespace

std::string unreadable_print_file_text(const std::string& path) { return "无法读取打印文件 " + path; }

std::string undrawable_page_text(const std::string& path, std::int64_t page) {
  return "无法绘制打印文件 " + path + " 的第 " + std::to_string(page) + " 页";
}

std::string no_such_printer_text(const std::string& printer) {
  return "没有名为 " + printer + " 的打印机（tapegen printers 列出打印机）";
}

// The trailing space belongs to the subject: the refusals put their next word straight after it,
// and CALIBRATION_SHEET_SUBJECT goes in the same place without a space.
std::string print_file_subject(const std::string& file_name) { return "打印文件 " + file_name + " "; }

std::string unprintable_margin_text(const std::string& printer, std::string_view side, double margin_mm,
                                    const std::string& subject, std::int64_t page, std::string_view mark,
                                    double distance_mm) {
  // The views are copied into strings first because, before C++26, std::string has no operator+
  // taking a string_view.
  return "打印机 " + printer + " 在纸的" + std::string(side) + " " + tenths_text(margin_mm) +
         " mm 以内不能打印，而" + subject + "第 " + std::to_string(page) + " 页的" + std::string(mark) +
         "离这条纸边只有 " + tenths_text(distance_mm) +
         " mm：请换一台能打印到纸边的打印机，或在打印机的设置中选用无边距打印";
}

std::string page_too_long_text(const std::string& subject, double length_mm, const std::string& printer,
                               double longest_mm, const std::string& shorter_paper) {
  return subject + "的页长 " + tenths_text(length_mm) + " mm，打印机 " + printer + " 最长只能进纸 " +
         tenths_text(longest_mm) + " mm：请用不长于它的页长重新生成打印文件（如 " + shorter_paper + "）";
}

std::string paper_not_taken_text(const std::string& printer, const std::string& paper) {
  return "打印机 " + printer + " 不能用" + paper + "的纸";
}

std::string paper_mismatch_text(const std::string& printer, const std::string& chosen_size,
                                const std::string& paper) {
  return "打印机 " + printer + " 选的纸是 " + chosen_size + "，而打印文件的纸是" + paper;
}

std::string job_refused_text(const std::string& printer, const std::string& why) {
  return "打印机 " + printer + " 没有接受打印任务: " + why;
}

std::string cannot_ask_cups_text(const std::string& why) { return "无法询问打印系统 CUPS: " + why; }

std::string cannot_reach_cups_text(const std::string& why) { return "无法连接打印系统 CUPS: " + why; }

std::string cannot_ask_printer_text(const std::string& printer, const std::string& why) {
  return "无法询问打印机 " + printer + ": " + why;
}

// Each dimension chooses its own decimals, so 100 and 50.5 give "100 × 50.5 mm". The order is the
// caller's; the two are not sorted by size.
std::string size_name(double width_mm, double length_mm) {
  return millimetres(width_mm) + " × " + millimetres(length_mm) + " mm";
}

std::string paper_name(const print::Paper& paper, bool length_known) {
  if (paper.kind == print::PaperKind::sheet) {
    // As the print-file choice shows them: "A4", "A3", "Letter".
    std::string name = paper.name;
    // Handled apart because the capitalising below would turn it into "LETTER".
    if (name == "letter") {
      name = "Letter";
    } else {
      for (char& c : name) {
        // Only ASCII a to z change, so "a4" becomes "A4"; digits and the bytes of multi-byte UTF-8
        // characters stay as they are.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      }
    }
    return name + "（" + size_name(paper.width_mm, paper.height_mm) + "）";
  }
  // Matters for rolls only: a sheet has returned above with both its dimensions, whatever
  // `length_known` says.
  if (!length_known) return "卷纸宽 " + millimetres(paper.width_mm) + " mm";
  return "卷纸 " + size_name(paper.width_mm, paper.height_mm);
}

// Four decimals show steps of 0.0001, which is 0.025 mm over a 250 mm bar.
std::string correction_factors_text(double along, double across) {
  return std::string(ALONG_NAME) + " ×" + fixed_text(along, 4) + "，" + ACROSS_NAME + " ×" +
         fixed_text(across, 4);
}

std::string correction_line(double along, double across) {
  return "已按打印机校准：" + correction_factors_text(along, across);
}

std::string sent_line(std::string_view printer, std::string_view file, std::int64_t pages) {
  return "已交给打印机 " + std::string(printer) + ": " + std::string(file) + "（" + std::to_string(pages) +
         " 页）";
}

std::string not_millimetres_text(std::string_view name, std::string_view text) {
  return std::string(name) + "的长度应为正的毫米数（如 250.5），而不是 '" + std::string(text) + "'";
}

std::string measured_off_bar_text(std::string_view name, double bar_mm, const std::string& measured,
                                  double deviation) {
  // `deviation` and MAX_MEASURED_DEVIATION are shares, multiplied by 100 here: 0.04 reads "4.0 %".
  // The limit is shown in whole percent, so one with a fraction of a percent would appear rounded.
  // `measured` goes in unchanged.
  return std::string(name) + "的线段应为 " + fixed_text(bar_mm, 0) + " mm，量得 " + measured + " mm，相差 " +
         fixed_text(deviation * 100, 1) + " %，超过 " + fixed_text(MAX_MEASURED_DEVIATION * 100, 0) +
         " %：校准页可能在打印时被缩放了（打印对话框的“适合页面”或“缩小”），或量的不是这条线段；请按实际大小"
         "（100%）重新打印校准页再量";
}

std::string unreadable_calibration_line_text(const std::string& file, int line) {
  return "打印机校准文件 " + file + " 的第 " + std::to_string(line) + " 行无法识别";
}

std::string stored_line(const StoredCorrection& stored) {
  return "打印机 " + stored.printer + "  纸张 " + stored.paper + "  " + ALONG_NAME + " ×" +
         fixed_text(stored.correction.along, 4) + "  " + ACROSS_NAME + " ×" +
         fixed_text(stored.correction.across, 4);
}

std::string measure_bars_text(const CalibrationBars& bars) {
  return std::string(MEASURE_TEXT) + "（" + ALONG_NAME + "应为 " + whole_mm_text(bars.along_mm) + "，" +
         ACROSS_NAME + "应为 " + whole_mm_text(bars.across_mm) + "）";
}

// ALONG_NAME and ACROSS_NAME hold the places of the two measured lengths, along first.
std::string calibrate_command_text(const std::string& printer, const std::string& paper) {
  return "tapegen calibrate --printer " + printer + " --paper " + paper + " --measured " + ALONG_NAME + " " +
         ACROSS_NAME;
}

// The wording ties the long line to `along_mm` and the short one to `across_mm` without comparing
// them, so `bars` must have the along bar longer. A roll is named with its length, since
// paper_name is called with its default.
std::vector<std::string> calibration_sheet_lines(const std::string& printer, const print::Paper& paper,
                                                 const CalibrationBars& bars) {
  return {
      std::string(CALIBRATION_SHEET_TITLE) + "：" + printer + "，" + paper_name(paper),
      "按实际大小（100%）打印；" + std::string(MEASURE_TEXT),
      "长线" + std::string(ALONG_NAME) + "，应为 " + whole_mm_text(bars.along_mm) + "；短线" + ACROSS_NAME +
          "，应为 " + whole_mm_text(bars.across_mm),
      "量得的长度填入窗口的“打印机校准...”，或运行 " +
          calibrate_command_text(printer, print::paper_text(paper)),
  };
}

// Uses the same whole-millimetre rounding as measure_bars_text and the sheet's lines, so a bar's
// label and the instructions show the same number.
std::string bar_label(std::string_view name, double bar_mm) {
  return std::string(name) + " " + whole_mm_text(bar_mm);
}

}  // namespace tape::printing
