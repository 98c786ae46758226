#include "new_tape_entry.h"

#include <optional>
#include <string>

#include "failures.h"
#include "metres_parsing.h"
#include "new_tape_generation.h"
#include "number_text.h"

namespace tape::new_tape {

namespace {

void check_decimals(double value, std::string_view label) {
  const std::optional<int> decimals = digits_after_point(value);
  if (!decimals)
    throw GeneralFailure("无法确定" + std::string(label) + "的小数位数: " + shortest_text(value));
  if (*decimals > 2) throw InvalidInput("最多保留小数点后两位，请重新输入！");
}

}  // namespace

TapeRange check_entries(std::string_view start_text, std::string_view end_text) {
  const double start = parse_metres(start_text);
  const double end = parse_metres(end_text);
  check_decimals(start, "码带起点");
  check_decimals(end, "码带终点");
  if (start < 0) throw InvalidInput("码带起点必须大于或等于零");
  if (end <= 0) throw InvalidInput("码带终点必须大于零");
  if (end > MAX_END_METRES) throw InvalidInput("码带终点必须小于或等于4800");
  if (end <= start) throw InvalidInput("码带终点必须大于起点");
  return TapeRange{start, end, end};
}

GenerationJob NewTape::plan(std::string_view start_text, std::string_view end_text,
                            const AppFolders& folders) const {
  const TapeRange request = check_entries(start_text, end_text);
  return job_in_output_folder(request, tape_file_name(request.start, request.end), folders);
}

GenerationPlan NewTape::documents(const GenerationJob& job) const {
  return tape_documents(job.output_file, job.request, job.code_folder);
}

}  // namespace tape::new_tape
