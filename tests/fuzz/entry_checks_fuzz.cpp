// Fuzz target: the entry checks of both windows. The input holds up to four texts separated by 0xFF bytes: a
// start and an end (checked as a parent range of the old-tape window, as a sub range with the sub-tape
// labels, and as a new tape), then the start and end of a sub-tape inside that parent. Every verdict must be
// explained by the parsed values, both label sets must agree, the two windows must agree where their rules
// coincide, and file names must name the values exactly.

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "failures.h"
#include "fuzz_support.h"
#include "metres_parsing.h"
#include "new_tape_entry.h"
#include "number_text.h"
#include "old_tape_entry.h"

namespace {

using tape::fuzz::check;
using tape::fuzz::fail;
namespace old_tape = tape::old_tape;
namespace new_tape = tape::new_tape;

struct Verdict {
  std::optional<std::pair<double, double>> range;
  std::string message;  // the refusal, when there is no range
  bool invalid_input = false;
};

template <typename Check>
Verdict judge(Check&& run) {
  try {
    return {run(), {}, false};
  } catch (const tape::InvalidInput& e) {
    return {std::nullopt, e.what(), true};
  } catch (const tape::GeneralFailure& e) {
    return {std::nullopt, e.what(), false};
  }
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::optional<double> parsed(std::string_view text) {
  try {
    return tape::parse_metres(text);
  } catch (const tape::InvalidInput&) {
    return std::nullopt;
  }
}

std::string parse_message(std::string_view text) {
  try {
    (void)tape::parse_metres(text);
  } catch (const tape::InvalidInput& e) {
    return e.what();
  }
  return {};
}

// A file name's parts read back as exactly the values it was made from.
void check_file_name(const std::string& name, std::initializer_list<double> values) {
  check(name.ends_with(".html") && name.find('/') == std::string::npos &&
            name.find('\\') == std::string::npos && name.find('\0') == std::string::npos,
        "a file name is one plain name", name);
  std::string_view rest(name.data(), name.size() - 5);
  for (const double value : values) {
    std::size_t cut = rest.find('_');
    if (cut != std::string_view::npos && rest.substr(cut + 1).starts_with("sub_")) {
      // "A_B_sub_C_D": the parts are separated by "_" and "_sub_".
      const std::optional<double> back = parsed(rest.substr(0, cut));
      check(back && same_bits(*back, value), "a file name part reads back as its value", name);
      rest.remove_prefix(cut + 5);
      continue;
    }
    const std::string_view part = cut == std::string_view::npos ? rest : rest.substr(0, cut);
    const std::optional<double> back = parsed(part);
    check(back && same_bits(*back, value), "a file name part reads back as its value", name);
    rest.remove_prefix(cut == std::string_view::npos ? rest.size() : cut + 1);
  }
  check(rest.empty(), "a file name holds nothing but its values", name);
}

// Explains an old-tape refusal by the values; `start_label` and `end_label` are the labels the check was
// given.
void explain_old_refusal(const Verdict& verdict, std::string_view start_text, std::string_view end_text,
                         const std::string& start_label, const std::string& end_label) {
  check(verdict.invalid_input, "old-tape entries are refused as invalid input", verdict.message);
  const std::optional<double> start = parsed(start_text);
  const std::optional<double> end = parsed(end_text);
  const std::string& m = verdict.message;
  if (!start || !end) {
    check(m == parse_message(start ? end_text : start_text), "the first unreadable text is named", m);
  } else if (m == start_label + "必须是有限的数字") {
    check(!std::isfinite(*start), "a finite start is not refused as infinite", m);
  } else if (m == end_label + "必须是有限的数字") {
    check(std::isfinite(*start) && !std::isfinite(*end), "a finite end is not refused as infinite", m);
  } else if (m == "最多保留小数点后两位，请重新输入！") {
    check(std::isfinite(*start) && std::isfinite(*end) &&
              (tape::_decimal_places(*start) > 2 || tape::_decimal_places(*end) > 2),
          "decimals are refused only when there are more than two", m);
  } else if (m == start_label + "必须大于或等于零") {
    check(*start < 0, "a start of zero or more is not refused as negative", m);
  } else if (m == end_label + "必须大于零") {
    check(*start >= 0 && *end <= 0, "the end check follows the start check", m);
  } else if (m == end_label + "必须大于" + start_label) {
    check(*start >= 0 && *end > 0 && *end <= *start, "the order check comes last", m);
  } else {
    fail("unexpected old-tape message", m);
  }
}

void check_accepted(const std::pair<double, double>& range, std::string_view start_text,
                    std::string_view end_text) {
  const auto [start, end] = range;
  check(same_bits(start, *parsed(start_text)) && same_bits(end, *parsed(end_text)),
        "an accepted range holds the parsed values");
  check(std::isfinite(start) && std::isfinite(end) && start >= 0 && end > start,
        "an accepted range is ordered");
  check(tape::_decimal_places(start) <= 2 && tape::_decimal_places(end) <= 2,
        "an accepted range has two decimals");
}

// The new-tape window's own rule for the decimals: the shortest text must have a point and at most two digits
// after.
bool new_tape_decimals_ok(double value) {
  const std::string text = tape::shortest_text(value);
  const std::size_t point = text.find('.');
  return point != std::string::npos && text.size() - point - 1 <= 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto fields = tape::fuzz::split_fields(tape::fuzz::as_text(data, size), 4);
  const std::string_view start_text = fields[0], end_text = fields[1];
  const std::string parent_start(old_tape::START_LABEL), parent_end(old_tape::END_LABEL);
  const std::string sub_start(old_tape::SUB_START_LABEL), sub_end(old_tape::SUB_END_LABEL);

  // Old tape, parent labels and sub-tape labels: one verdict, messages told apart only by the labels.
  const Verdict parent = judge([&] { return old_tape::_parse_range(start_text, end_text); });
  const Verdict as_sub = judge([&] {
    return old_tape::_parse_range(start_text, end_text, old_tape::SUB_START_LABEL, old_tape::SUB_END_LABEL);
  });
  if (parent.range) {
    check_accepted(*parent.range, start_text, end_text);
    check(as_sub.range && *as_sub.range == *parent.range, "both label sets accept alike");
    check_file_name(tape::tape_file_name(parent.range->first, parent.range->second),
                    {parent.range->first, parent.range->second});
  } else {
    check(!as_sub.range, "both label sets refuse alike", parent.message);
    explain_old_refusal(parent, start_text, end_text, parent_start, parent_end);
    explain_old_refusal(as_sub, start_text, end_text, sub_start, sub_end);
  }

  // New tape.
  const Verdict fresh = judge([&] {
    const tape::TapeRange r = new_tape::check_entries(start_text, end_text);
    return std::pair{r.start, r.end};
  });
  if (fresh.range) {
    check_accepted(*fresh.range, start_text, end_text);
    check(fresh.range->second <= new_tape::MAX_END_METRES, "a new tape ends by 4800 m");
    check(parent.range.has_value(), "what the new-tape window accepts, the old-tape window accepts");
    check_file_name(tape::tape_file_name(fresh.range->first, fresh.range->second),
                    {fresh.range->first, fresh.range->second});
  } else if (parent.range) {
    // The old-tape window is stricter nowhere; the new one adds the 4800 m bound and wants a point in the
    // text.
    check(parent.range->second > new_tape::MAX_END_METRES || !new_tape_decimals_ok(parent.range->first) ||
              !new_tape_decimals_ok(parent.range->second),
          "the new-tape window refuses only for its own rules", fresh.message);
  }
  if (!fresh.range && !fresh.invalid_input) {
    check(fresh.message.starts_with("无法确定码带起点的小数位数: ") ||
              fresh.message.starts_with("无法确定码带终点的小数位数: "),
          "the only general failure of the entries is the undecidable decimals", fresh.message);
  }

  // A sub-tape inside the accepted parent.
  if (parent.range) {
    const Verdict sub = judge([&] {
      return old_tape::_parse_range(fields[2], fields[3], old_tape::SUB_START_LABEL, old_tape::SUB_END_LABEL);
    });
    if (!sub.range) return 0;
    const double ps = parent.range->first, pe = parent.range->second;
    const double ss = sub.range->first, se = sub.range->second;
    const Verdict inside = judge([&] {
      old_tape::check_sub_range(ss, se, ps, pe);
      return std::pair{ss, se};
    });
    check(inside.range.has_value() == (ps <= ss && se <= pe),
          "a sub-tape is refused exactly when it leaves its parent", inside.message);
    if (inside.range) {
      check_file_name(old_tape::sub_file_name(ps, pe, ss, se), {ps, pe, ss, se});
    } else {
      check(inside.invalid_input && inside.message == "子码带必须在母码带 " + tape::shortest_text(ps) + "~" +
                                                          tape::shortest_text(pe) + " m 范围内",
            "a sub-tape outside its parent names the parent range", inside.message);
    }
  }
  return 0;
}
