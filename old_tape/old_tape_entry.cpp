#include "old_tape_entry.h"

#include <cmath>

#include "failures.h"
#include "metres_parsing.h"
#include "number_text.h"
#include "old_tape_generation.h"

namespace tape::old_tape {

std::pair<double, double> _parse_range(std::string_view start_text, std::string_view end_text,
                                       std::string_view start_label, std::string_view end_label) {
  const double start = parse_metres(start_text);
  const double end = parse_metres(end_text);
  // A value without a column can never make a tape; refuse it with the entries instead of deep in a
  // generation.
  if (!std::isfinite(start)) throw InvalidInput(std::string(start_label) + "必须是有限的数字");
  if (!std::isfinite(end)) throw InvalidInput(std::string(end_label) + "必须是有限的数字");
  if (_decimal_places(start) > 2 || _decimal_places(end) > 2) {
    throw InvalidInput("最多保留小数点后两位，请重新输入！");
  }
  if (start < 0) throw InvalidInput(std::string(start_label) + "必须大于或等于零");
  if (end <= 0) throw InvalidInput(std::string(end_label) + "必须大于零");
  if (end <= start) throw InvalidInput(std::string(end_label) + "必须大于" + std::string(start_label));
  return {start, end};
}

void check_sub_range(double sub_start, double sub_end, double parent_start, double parent_end) {
  if (sub_start < parent_start || sub_end > parent_end) {
    throw InvalidInput("子码带必须在母码带 " + shortest_text(parent_start) + "~" + shortest_text(parent_end) +
                       " m 范围内");
  }
}

std::string sub_file_name(double parent_start, double parent_end, double sub_start, double sub_end) {
  return shortest_text(parent_start) + "_" + shortest_text(parent_end) + "_sub_" +
         tape_file_name(sub_start, sub_end);
}

std::string parent_info_text(double parent_start, double parent_end) {
  return "母码带: " + shortest_text(parent_start) + " ~ " + shortest_text(parent_end) + " m";
}

GenerationPlan OldTape::documents(const GenerationJob& job) const {
  return tape_documents(job.output_file, job.request, job.code_folder);
}

GenerationJob ParentTape::plan(std::string_view start_text, std::string_view end_text,
                               const AppFolders& folders) const {
  const auto [start, end] = _parse_range(start_text, end_text);
  return job_in_output_folder(TapeRange{start, end, end}, tape_file_name(start, end), folders);
}

GenerationJob SubTape::plan(std::string_view start_text, std::string_view end_text,
                            const AppFolders& folders) const {
  const auto [start, end] = _parse_range(start_text, end_text, SUB_START_LABEL, SUB_END_LABEL);
  check_sub_range(start, end, parent_start_, parent_end_);
  return job_in_output_folder(TapeRange{start, end, parent_end_},
                              sub_file_name(parent_start_, parent_end_, start, end), folders);
}

}  // namespace tape::old_tape
