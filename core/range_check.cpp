/*
 * Parses a typed start and end and throws at the first check that fails, so the order of the
 * checks decides which message the user sees. Both texts are parsed before any rule applies, so a
 * malformed end is reported ahead of a negative start.
 */
#include "range_check.h"

#include <cmath>

#include "core_text.h"
#include "failures.h"
#include "metres_parsing.h"
#include "number_text.h"

namespace tape {

namespace {

void check_decimals(double value, std::string_view label, const RangeRule& rule) {
  const std::optional<int> decimals = digits_after_point(value);
  if (!decimals && rule.undetermined_decimals_fail) {
    throw GeneralFailure(undecidable_decimals_text(label, shortest_text(value)));
  }
  // Counts decimals of the parsed value, not of the typed text: "1.2300" counts two and passes,
  // "1.234" counts three and is refused.
  if (decimals.value_or(0) > 2) throw InvalidInput(TOO_MANY_DECIMALS_TEXT);
}

}  // namespace

std::pair<double, double> check_range(std::string_view start_text, std::string_view end_text,
                                      const RangeRule& rule) {
  const double start = parse_metres(start_text);
  const double end = parse_metres(end_text);
  if (rule.finite_first) {
    if (!std::isfinite(start)) throw InvalidInput(must_be_finite_text(rule.start_label));
    if (!std::isfinite(end)) throw InvalidInput(must_be_finite_text(rule.end_label));
  }
  check_decimals(start, rule.start_label, rule);
  check_decimals(end, rule.end_label, rule);
  if (start < 0) throw InvalidInput(must_not_be_negative_text(rule.start_label));
  if (end <= 0) throw InvalidInput(must_be_positive_text(rule.end_label));
  if (rule.max_end && end > *rule.max_end) throw InvalidInput(std::string(rule.end_too_large));
  if (end <= start) throw InvalidInput(std::string(rule.end_after_start));
  return {start, end};
}

}  // namespace tape
