/*
 * Joins phrases supplied by the caller into the Chinese lines tapegen shows; the calibration
 * results share one subject phrase, so printer and paper read the same way in each.
 */
#include "tapegen_text.h"

namespace tape::cli {

namespace {

// "打印机 A 在纸张 a4 上"
std::string calibration_subject(const std::string& printer, const std::string& paper) {
  return "打印机 " + printer + " 在纸张 " + paper + " 上";
}

}  // namespace

// The caller passes the same limit that its --margin check enforces, so the help and the accepted
// range agree.
std::string margin_option_text(std::int64_t most) {
  return "修复片在损坏处两侧多带的整列数（0–" + std::to_string(most) + "）";
}

std::string printed_file_line(const std::string& sent, const std::string& correction) {
  // An empty `correction` returns `sent` unchanged, so no separator is left dangling at the end of
  // the line.
  return correction.empty() ? sent : sent + "，" + correction;
}

std::string calibration_cleared_text(const std::string& printer, const std::string& paper) {
  return "已清除" + calibration_subject(printer, paper) + "的校准";
}

std::string no_stored_calibration_text(const std::string& printer, const std::string& paper) {
  return calibration_subject(printer, paper) + "没有保存的校准";
}

std::string calibration_saved_text(const std::string& printer, const std::string& paper,
                                   const std::string& factors) {
  return "已保存" + calibration_subject(printer, paper) + "的校准：" + factors +
         "；以后在这台打印机上用这种纸打印时按它缩放";
}

std::string calibration_sheet_sent_text(const std::string& printer, const std::string& measure,
                                        const std::string& command) {
  return "校准页已交给打印机 " + printer + "。" + measure + "，然后运行 " + command;
}

}  // namespace tape::cli
