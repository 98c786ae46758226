// What the windows say to a person: titles, labels, buttons, the loading windows' and boxes' texts, of both
// programs' shared window pieces. The one table of the gui layer's texts; the windows and their tests take
// them from here (each program's own texts stand in its folder's table).
#pragma once

#include <string>

namespace tape {

// Boxes.
inline constexpr char ERROR_TITLE[] = "错误";

// The generator window.
inline constexpr char START_ENTRY_TEXT[] = "请输入码带起点(m):";
inline constexpr char END_ENTRY_TEXT[] = "请输入码带终点(m):";
inline constexpr char OPEN_FOLDER_TEXT[] = "打开生成文件夹";
inline constexpr char NOTHING_TO_OPEN_TEXT[] = "还没有生成码带，或文件夹不存在";
inline constexpr char PRINT_BUTTON_TEXT[] = "打印...";
inline constexpr char HELP_BUTTON_TEXT[] = "使用说明";
// The help when its page is not beside the program: "找不到使用说明: …".
[[nodiscard]] std::string no_user_guide_text(const std::string& path);
inline constexpr char NOTHING_TO_PRINT_TEXT[] = "还没有生成打印文件：请先选择打印纸张，再生成码带";

// The loading windows and the result boxes.
inline constexpr char LOADING_TITLE[] = "生成码带";
inline constexpr char LOADING_TEXT[] = "正在生成码带中，请稍等......";
inline constexpr char SUCCESS_TITLE[] = "成功";
inline constexpr char SUCCESS_TEXT[] = "码带生成成功,文件已保存至程序目录下Vantrel文件夹";
inline constexpr char STEP_DOCUMENTS_TEXT[] = "正在生成码带文件";
inline constexpr char STEP_PRINT_FILES_TEXT[] = "正在绘制打印文件";
inline constexpr char STEP_READ_BACK_TEXT[] = "正在读回校验打印文件";
inline constexpr char STEP_PRINTING_TEXT[] = "正在把打印页交给打印机";
// The loading window and the success box of a print.
inline constexpr char PRINT_TITLE[] = "打印";
inline constexpr char PRINTING_TEXT[] = "正在打印，请稍等......";
// The button of a reporting run's success box that opens its output folder.
inline constexpr char OPEN_OUTPUT_FOLDER_TEXT[] = "打开文件夹";

// The print-file choice.
inline constexpr char PRINT_CHOICE_TEXT[] = "打印文件:";
inline constexpr char NO_PRINT_TEXT[] = "无";
inline constexpr char ROLL_TEXT[] = "卷纸";
inline constexpr char ROLL_SIZE_TEXT[] = "宽 × 长 (mm):";

// Printing from the windows.
inline constexpr char PAPER_MISMATCH_TITLE[] = "打印纸张不符";
inline constexpr char CANNOT_REMAKE_TEXT[] = "这种纸张不能生成打印文件";
// "按A3（297 × 420 mm）重新生成打印文件，再打印？"
[[nodiscard]] std::string remake_question_text(const std::string& paper);

// The calibration page ("打印机校准"), and what it says of its printer and paper: "打印机 A，A4",
// "打印机 A 选的纸是 100 × 50 mm：这种纸张不能…", what to measure once the sheet is sent, "已保存：…", and
// what a reset did.
[[nodiscard]] std::string chosen_printer_text(const std::string& printer, const std::string& paper);
[[nodiscard]] std::string uncalibratable_paper_text(const std::string& printer, const std::string& size);
[[nodiscard]] std::string sheet_sent_text(const std::string& printer, const std::string& measure,
                                          const std::string& along_name, double along_mm,
                                          const std::string& across_name, double across_mm);
[[nodiscard]] std::string saved_calibration_text(const std::string& stored_line);
[[nodiscard]] std::string reset_calibration_text(bool removed, const std::string& printer,
                                                 const std::string& paper);
inline constexpr char CALIBRATION_TITLE[] = "打印机校准";
inline constexpr char CALIBRATE_BUTTON_TEXT[] = "打印机校准...";
inline constexpr char CHOOSE_PRINTER_TEXT[] = "选择打印机和纸张...";
inline constexpr char PRINT_SHEET_TEXT[] = "打印校准页";
inline constexpr char MEASURED_ALONG_TEXT[] = "沿码带 (mm):";
inline constexpr char MEASURED_ACROSS_TEXT[] = "横向 (mm):";
inline constexpr char SAVE_CALIBRATION_TEXT[] = "保存校准";
inline constexpr char RESET_CALIBRATION_TEXT[] = "清除校准";
inline constexpr char NO_PRINTER_CHOSEN_TEXT[] = "请先选择打印机和纸张";
inline constexpr char CANNOT_CALIBRATE_TEXT[] = "这种纸张不能打印码带，也就不需要校准";

// The repair page ("照片修复").
inline constexpr char REPAIR_TITLE[] = "照片修复";
inline constexpr char CHOOSE_PHOTOS_TEXT[] = "选择照片...";
inline constexpr char DROP_PHOTOS_TEXT[] = "或把照片拖到这里";
inline constexpr char FIT_PHOTO_TEXT[] = "适应窗口";
inline constexpr char NO_PHOTOS_TEXT[] = "请选择损坏处的照片（两侧各带至少两列完好的码），或把照片拖到这里";
inline constexpr char READING_PHOTOS_TEXT[] = "正在读取照片......";
inline constexpr char PHOTO_DIALOG_TITLE[] = "选择损坏处的照片";
inline constexpr char PHOTO_FILTER_TEXT[] = "照片 (*.jpg *.jpeg *.jfif *.png *.heic *.heif);;所有文件 (*)";
inline constexpr char PARENT_START_TEXT[] = "母码带起点(m):";
inline constexpr char PARENT_END_TEXT[] = "母码带终点(m):";
inline constexpr char PLACE_WAITS_TEXT[] = "改正母码带的起点和终点后，照片会重新定位";
inline constexpr char PIECE_START_TEXT[] = "修复片起点(m):";
inline constexpr char PIECE_END_TEXT[] = "修复片终点(m):";
inline constexpr char MAKE_PIECE_TEXT[] = "生成修复片";
// The button of the repair's result box that prints the piece's print file.
inline constexpr char PRINT_PIECE_TEXT[] = "打印修复片";
// The title of the question asked before a piece far longer than the damage is made.
inline constexpr char LONG_PIECE_TITLE[] = "修复片很长";

// The photo view.
inline constexpr char PHOTO_VIEW_TIP[] = "滚轮缩放，按住左键拖动；“适应窗口”重新看整张照片";

}  // namespace tape
