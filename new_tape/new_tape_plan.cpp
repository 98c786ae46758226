/*
 * Checks two typed texts and turns them into a job for one output file. Both numbers are parsed
 * and checked before the output folder is prepared, so a refused entry never reaches the folders.
 */
#include "new_tape_plan.h"

#include "file_system.h"
#include "metres_parsing.h"
#include "number_text.h"

namespace tape::new_tape {

namespace {

void check_decimals(double value, std::string_view label) {
  const std::optional<int> decimals = digits_after_point(value);
  // No value means the digits could not be counted, a general failure; a counted excess, as the
  // three digits of 12.345, is refused as input to retype.
  if (!decimals) throw GeneralFailure("无法确定" + std::string(label) + "的小数位数: " + shortest_text(value));
  if (*decimals > 2) throw InvalidInput("最多保留小数点后两位，请重新输入！");
}

}  // namespace

TapeRange check_entries(std::string_view start_text, std::string_view end_text) {
  const double start = parse_metres(start_text);
  const double end = parse_metres(end_text);
  check_decimals(start, "码带起点");
  check_decimals(end, "码带终点");
  if (start < 0) throw InvalidInput("码带起点必须大于或等于零");
  // The order picks the message: for 5 and 0 it says the end must exceed zero, not that it must
  // exceed the start.
  if (end <= 0) throw InvalidInput("码带终点必须大于零");
  if (end > MAX_END_METRES) throw InvalidInput("码带终点必须小于或等于4800");
  if (end <= start) throw InvalidInput("码带终点必须大于起点");
  return TapeRange{start, end, end};
}

// Built from the parsed numbers, so different texts for one value name the same file.
std::string file_name(double start, double end) { return shortest_text(start) + "_" + shortest_text(end) + ".html"; }

GenerationJob plan_new_tape(std::string_view start_text, std::string_view end_text, const AppFolders& folders) {
  const TapeRange request = check_entries(start_text, end_text);
  const std::filesystem::path output_folder = prepare_output_folder(folders.output_folder);
  const std::filesystem::path output_file = output_file_path(output_folder, file_name(request.start, request.end));
  if (!entry_exists(output_folder)) throw FolderMissing("输出文件夹路径不存在: " + path_text(output_folder));
  if (!entry_exists(folders.code_folder)) {
    throw FolderMissing("请将 code_ims 文件夹放在程序同一目录下:\n" + path_text(folders.code_folder));
  }
  return GenerationJob{request, output_file, output_folder};
}

}  // namespace tape::new_tape
