/*
 * Builds the sentences that hold a run-time value, by joining fixed Chinese pieces with the
 * strings and lengths the caller passes. The functions keep no state and depend on no order of
 * calls.
 */
#include "gui_text.h"

#include "number_text.h"

namespace tape {

std::string no_user_guide_text(const std::string& path) { return "找不到使用说明: " + path; }

std::string remake_question_text(const std::string& paper) {
  return "按" + paper + "重新生成打印文件，再打印？";
}

std::string chosen_printer_text(const std::string& printer, const std::string& paper) {
  return "打印机 " + printer + "，" + paper;
}

std::string uncalibratable_paper_text(const std::string& printer, const std::string& size) {
  return "打印机 " + printer + " 选的纸是 " + size + "：" + CANNOT_CALIBRATE_TEXT;
}

std::string sheet_sent_text(const std::string& printer, const std::string& measure,
                            const std::string& along_name, double along_mm, const std::string& across_name,
                            double across_mm) {
  // The entry and button names come from the same constants that label them, so the instruction
  // keeps matching the window when a label is reworded.
  return "校准页已交给打印机 " + printer + "。" + measure + "（" + along_name + "应为 " +
         fixed_text(along_mm, 0) + " mm，" + across_name + "应为 " + fixed_text(across_mm, 0) +
         " mm），然后填入“" + MEASURED_ALONG_TEXT + "”和“" + MEASURED_ACROSS_TEXT + "”，按“" +
         SAVE_CALIBRATION_TEXT + "”";
}

std::string saved_calibration_text(const std::string& stored_line) { return "已保存：" + stored_line; }

// With `removed` false the text says there was no saved calibration to clear, so a reset that
// found nothing is not reported as done.
std::string reset_calibration_text(bool removed, const std::string& printer, const std::string& paper) {
  return (removed ? "已清除打印机 " : "没有保存的校准：打印机 ") + printer + " 在纸张 " + paper + " 上";
}

}  // namespace tape
