/*
 * Checks typed ranges and writes them back as file names and messages. Metre values in those texts
 * all pass through metres_text, so a range reads the same in a name, in the parent line and in a
 * refusal.
 */
#include "old_tape_range.h"

#include <cmath>

#include "failures.h"
#include "metres_parsing.h"
#include "number_text.h"

namespace tape::old_tape {

std::pair<double, double> _parse_range(std::string_view start_text, std::string_view end_text,
                                       std::string_view start_label, std::string_view end_label) {
  // Both texts are parsed before either value is checked.
  const double start = parse_metres(start_text);
  const double end = parse_metres(end_text);
  // A value without a column can never make a tape; refuse it with the entries instead of deep in a generation.
  if (!std::isfinite(start)) throw InvalidInput(std::string(start_label) + "必须是有限的数字");
  // NaN has to be stopped here, since the comparisons further down would be false for it and let
  // it through.
  if (!std::isfinite(end)) throw InvalidInput(std::string(end_label) + "必须是有限的数字");
  // 12.34 passes and 12.345 is refused; one message serves both values, so it carries no label.
  if (_decimal_places(start) > 2 || _decimal_places(end) > 2) {
    throw InvalidInput("最多保留小数点后两位，请重新输入！");
  }
  if (start < 0) throw InvalidInput(std::string(start_label) + "必须大于或等于零");
  // Tested ahead of the comparison with the start, so 0 and 0 is told that the end must exceed
  // zero.
  if (end <= 0) throw InvalidInput(std::string(end_label) + "必须大于零");
  if (end <= start) throw InvalidInput(std::string(end_label) + "必须大于" + std::string(start_label));
  return {start, end};
}

std::string metres_text(double metres) { return shortest_text(metres); }

void check_sub_range(double sub_start, double sub_end, double parent_start, double parent_end) {
  // A sub-tape equal to its parent passes, since only values outside the bounds are refused.
  if (sub_start < parent_start || sub_end > parent_end) {
    throw InvalidInput("子码带必须在母码带 " + metres_text(parent_start) + "~" + metres_text(parent_end) + " m 范围内");
  }
}

std::string parent_file_name(double start, double end) {
  return metres_text(start) + "_" + metres_text(end) + ".html";
}

std::string sub_file_name(double parent_start, double parent_end, double sub_start, double sub_end) {
  return metres_text(parent_start) + "_" + metres_text(parent_end) + "_sub_" + metres_text(sub_start) + "_" +
         metres_text(sub_end) + ".html";
}

std::string parent_info_text(double parent_start, double parent_end) {
  return "母码带: " + metres_text(parent_start) + " ~ " + metres_text(parent_end) + " m";
}

}  // namespace tape::old_tape
