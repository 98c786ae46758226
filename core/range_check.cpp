/*
 * Parses both texts before checking either, so unreadable end text is reported ahead of a start
 * that breaks a rule. The decimals are counted on the shortest text of the parsed value, not on
 * what was typed, so 1.500 counts as one decimal and passes.
 */
#include "range_check.h"

#include <cmath>

#include "failures.h"
#include "metres_parsing.h"
#include "number_text.h"

namespace tape {

namespace {

void check_decimals(double value, std::string_view label, const RangeRule& rule) {
  const std::optional<int> decimals = digits_after_point(value);
  if (!decimals && rule.undetermined_decimals_fail) {
    throw GeneralFailure("无法确定" + std::string(label) + "的小数位数: " + shortest_text(value));
  }
  // 12.345 has three and is refused; 5 reads as 5.0 and passes.
  if (decimals.value_or(0) > 2) throw InvalidInput("最多保留小数点后两位，请重新输入！");
}

}  // namespace

std::pair<double, double> check_range(std::string_view start_text, std::string_view end_text,
                                      const RangeRule& rule) {
  const double start = parse_metres(start_text);
  const double end = parse_metres(end_text);
  if (rule.finite_first) {
    if (!std::isfinite(start)) throw InvalidInput(std::string(rule.start_label) + "必须是有限的数字");
    if (!std::isfinite(end)) throw InvalidInput(std::string(rule.end_label) + "必须是有限的数字");
  }
  check_decimals(start, rule.start_label, rule);
  check_decimals(end, rule.end_label, rule);
  if (start < 0) throw InvalidInput(std::string(rule.start_label) + "必须大于或等于零");
  if (end <= 0) throw InvalidInput(std::string(rule.end_label) + "必须大于零");
  if (rule.max_end && end > *rule.max_end) throw InvalidInput(std::string(rule.end_too_large));
  // An end equal to the start is refused too.
  if (end <= start) throw InvalidInput(std::string(rule.end_after_start));
  return {start, end};
}

}  // namespace tape
