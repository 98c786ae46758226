// The checks a typed start and end pass before a tape is made, the same for every kind; what differs between
// the kinds (the labels in the messages, an upper bound, how strictly a value is read) is a small rule. Pure
// functions, safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tape {

struct RangeRule {
  std::string_view start_label = {};      // names the start in messages: "码带起点"
  std::string_view end_label = {};        // names the end: "码带终点"
  std::string_view end_after_start = {};  // the message when the end does not lie after the start
  // Refuse a value that is not finite as invalid input ("码带终点必须是有限的数字") before anything else;
  // otherwise such a value has no decimals to count and falls to the next rule.
  bool finite_first = false;
  // A value whose shortest text has no "." (1e-05) has undetermined decimals: refused as a general failure
  // ("无法确定码带起点的小数位数: 1e-05") when true, counted as none when false.
  bool undetermined_decimals_fail = false;
  std::optional<double> max_end = std::nullopt;  // the largest end accepted, if any
  std::string_view end_too_large = {};           // the message when the end exceeds max_end
};

// Parses both texts as metres and checks them in this order: finite (when the rule says so), at most two
// decimals (start, then end), start >= 0, end > 0, end <= max_end, end > start. Throws InvalidInput with the
// first failing check's message, or GeneralFailure for undetermined decimals under a rule that refuses them.
[[nodiscard]] std::pair<double, double> check_range(std::string_view start_text, std::string_view end_text,
                                                    const RangeRule& rule);

}  // namespace tape
