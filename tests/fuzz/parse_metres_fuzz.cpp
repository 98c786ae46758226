// Fuzz target: typed metres. Beyond surviving any bytes, a parse must agree with the C library on plain
// decimal text, ignore surrounding white space, honour a leading minus exactly, and every finite value's
// shortest text must read back as the same double.

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "failures.h"
#include "fuzz_support.h"
#include "metres_parsing.h"
#include "number_text.h"

namespace {

using tape::fuzz::check;

struct Outcome {
  std::optional<double> value;
  std::string failure;
};

Outcome parse(std::string_view text) {
  try {
    return {tape::parse_metres(text), {}};
  } catch (const tape::InvalidInput& e) {
    return {std::nullopt, e.what()};
  }
}

bool same_bits(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool same(const Outcome& a, const Outcome& b) {
  if (a.value.has_value() != b.value.has_value()) return false;
  return a.value ? same_bits(*a.value, *b.value) : true;
}

bool is_c_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// For ASCII text that is plain decimal notation as far as its characters go (no underscore, no letter but the
// exponent's), strtod is an independent judge of both the verdict and the value.
void check_against_strtod(std::string_view text, const Outcome& outcome) {
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80 || c == '_' || c == '\0') return;
    if (((c | 0x20) >= 'a' && (c | 0x20) <= 'z') && (c | 0x20) != 'e') return;
  }
  std::size_t first = 0, last = text.size();
  while (first < last && is_c_space(text[first])) ++first;
  while (last > first && is_c_space(text[last - 1])) --last;
  const std::string body(text.substr(first, last - first));
  if (body.empty()) {
    check(!outcome.value, "white space alone is refused", body);
    return;
  }
  char* end = nullptr;
  errno = 0;
  const double expected = std::strtod(body.c_str(), &end);
  const bool whole = end == body.c_str() + body.size();
  check(whole == outcome.value.has_value(), "accepted exactly when strtod reads the whole text", body);
  if (whole) check(same_bits(expected, *outcome.value), "value equals strtod's", body);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = tape::fuzz::as_text(data, size);
  const Outcome outcome = parse(text);

  if (!outcome.value) {
    check(outcome.failure.starts_with("不是有效的数字: '") && outcome.failure.ends_with("'"),
          "a refusal names the rejected text", outcome.failure);
  }
  check(same(outcome, parse(" \t" + std::string(text) + "\n\u3000")),
        "surrounding white space changes nothing", text);
  check_against_strtod(text, outcome);

  // A leading minus before a digit or point negates exactly (negative zero included).
  if (!text.empty() && ((text[0] >= '0' && text[0] <= '9') || text[0] == '.')) {
    const Outcome negated = parse("-" + std::string(text));
    check(negated.value.has_value() == outcome.value.has_value(), "a minus sign keeps the verdict", text);
    if (outcome.value)
      check(same_bits(*negated.value, -*outcome.value), "a minus sign negates exactly", text);
  }

  if (outcome.value) {
    const double value = *outcome.value;
    const std::string shortest = tape::shortest_text(value);
    const Outcome back = parse(shortest);
    check(back.value && same_bits(*back.value, value), "shortest text reads back as the same double",
          shortest);
    if (std::isfinite(value)) {
      // Fixed text with one decimal (file names of old, messages) lies within half a decimal of the value.
      const std::string fixed = tape::fixed_text(value, 1);
      const Outcome fixed_back = parse(fixed);
      check(fixed_back.value && std::fabs(*fixed_back.value - value) <= 0.05 + std::fabs(value) * 1e-15,
            "fixed text stays within half a decimal", fixed);
    }
  }
  return 0;
}
