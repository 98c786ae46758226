/*
 * Turns typed text into a double in stages: decode the UTF-8 into code points, trim white space,
 * take the sign, try the inf and nan words, then rebuild the number as plain ASCII for
 * std::from_chars. The integer, fraction and exponent digits are collected apart, because an
 * out-of-range result needs them again to tell overflow from underflow. Each refusal goes through
 * one function that quotes the whole text as typed, not the trimmed part.
 */
#include "metres_parsing.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

#include "core_text.h"
#include "failures.h"
#include "unicode_text.h"

namespace tape {

namespace {

// The rejected text as the user will recognise it in a message: invisible characters spelled out, long texts
// cut.
std::string quote_rejected(std::string_view text) {
  constexpr std::size_t max_chars = 40;
  std::string out = "'";
  std::size_t pos = 0;
  std::size_t shown = 0;
  // Pads with zeros to at least `width` digits, so 7 at width 2 gives "07". Eight hex digits hold
  // any 32-bit value, so the buffer is large enough.
  const auto hex = [](std::uint32_t value, int width) {
    std::array<char, 9> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value, 16);
    std::string digits(buf.data(), r.ptr);
    return std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(digits.size()))), '0') +
           digits;
  };
  while (pos < text.size()) {
    // `shown` counts code points and undecodable bytes, not output bytes, so the cut never splits
    // a UTF-8 sequence. A text of exactly 40 ends the loop first and gets no ellipsis.
    if (shown == max_chars) {
      out += "…";
      break;
    }
    const auto decoded = detail::decode_utf8(text, pos);
    if (!decoded) {
      // Steps over one byte only, so decoding resumes at the next one. The cast stops a byte such
      // as 0xFF from being sign-extended where char is signed.
      out += "\\x" + hex(static_cast<unsigned char>(text[pos]), 2);
      ++pos;
    } else {
      const char32_t c = decoded->code_point;
      // Besides control characters this catches zero-width and direction marks; the direction
      // overrides would otherwise reorder the message around them.
      const bool invisible = c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x200B || c == 0x200E ||
                             c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
                             c == 0xFEFF;
      if (invisible) {
        out += c <= 0xFF ? "\\x" + hex(c, 2) : "\\u" + hex(c, 4);
      } else {
        out.append(text.substr(pos, decoded->length));
      }
      pos += decoded->length;
    }
    ++shown;
  }
  out += "'";
  return out;
}

// Being noreturn, it lets callers use a value right after testing it, with no else branch.
[[noreturn]] void reject(std::string_view text) {
  throw InvalidInput(not_a_number_text(quote_rejected(text)));
}

// `word` must be lower-case ASCII: only `text` is folded, and the size test compares code points
// with bytes.
bool equals_ignoring_ascii_case(std::u32string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    if (c != static_cast<unsigned char>(word[i])) return false;
  }
  return true;
}

// Reads digit ( '_'? digit )* at chars[pos], appending ASCII digits; returns false when the run is malformed
// (an underscore not between two digits). An empty run is allowed here; callers decide whether digits were
// required.
bool read_digit_run(std::u32string_view chars, std::size_t& pos, std::string& ascii) {
  bool previous_was_digit = false;
  while (pos < chars.size()) {
    const int value = detail::decimal_digit_value(chars[pos]);
    if (value >= 0) {
      ascii += static_cast<char>('0' + value);
      previous_was_digit = true;
      ++pos;
    } else if (chars[pos] == U'_') {
      // An underscore needs a digit on both sides within the same run: "1_2" appends "12", while
      // "_1", "1__2", "1_" and "1_.5" fail.
      if (!previous_was_digit || pos + 1 >= chars.size() || detail::decimal_digit_value(chars[pos + 1]) < 0) {
        return false;
      }
      previous_was_digit = false;
      ++pos;
    } else {
      break;
    }
  }
  return true;
}

// Decimal order of magnitude of a mantissa and exponent: positive when the value is at least 1, for telling
// overflow from underflow.
bool magnitude_at_least_one(std::string_view int_digits, std::string_view frac_digits,
                            std::string_view exp_text) {
  std::int64_t order;  // the value lies in [10^(order-1), 10^order)
  // Needs a nonzero digit in one of the two runs. "123" has order 3; "0" with fraction "05" has
  // order -1, as 0.05 lies in [0.01, 0.1).
  const std::size_t first_int = int_digits.find_first_not_of('0');
  if (first_int != std::string_view::npos) {
    order = static_cast<std::int64_t>(int_digits.size() - first_int);
  } else {
    const std::size_t first_frac = frac_digits.find_first_not_of('0');
    order = -static_cast<std::int64_t>(first_frac);
  }
  bool negative_exp = false;
  std::size_t pos = 0;
  if (!exp_text.empty() && (exp_text[0] == '+' || exp_text[0] == '-')) {
    negative_exp = exp_text[0] == '-';
    pos = 1;
  }
  constexpr std::int64_t cap = std::int64_t{1} << 50;  // far beyond any double's exponent, no overflow
  std::int64_t exponent = 0;
  // Clamping at every digit keeps the product far inside 64 bits, however many exponent digits
  // were typed.
  for (; pos < exp_text.size(); ++pos) exponent = std::min(cap, exponent * 10 + (exp_text[pos] - '0'));
  order += negative_exp ? -exponent : exponent;
  return order > 0;
}

}  // namespace

double parse_metres(std::string_view text) {
  std::u32string chars;
  chars.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const auto decoded = detail::decode_utf8(text, pos);
    if (!decoded) reject(text);
    chars += decoded->code_point;
    pos += decoded->length;
  }
  std::size_t first = 0;
  std::size_t last = chars.size();
  while (first < last && detail::is_white_space(chars[first])) ++first;
  while (last > first && detail::is_white_space(chars[last - 1])) --last;
  // A view into `chars`, which must stay unchanged while `body` is in use.
  std::u32string_view body(chars.data() + first, last - first);

  bool negative = false;
  // Takes one sign only; in "--5" or "- 5" the character left behind is refused by the digit steps
  // below.
  if (!body.empty() && (body[0] == U'+' || body[0] == U'-')) {
    negative = body[0] == U'-';
    body.remove_prefix(1);
  }
  constexpr double inf = std::numeric_limits<double>::infinity();
  if (equals_ignoring_ascii_case(body, "inf") || equals_ignoring_ascii_case(body, "infinity")) {
    return negative ? -inf : inf;
  }
  if (equals_ignoring_ascii_case(body, "nan")) return std::numeric_limits<double>::quiet_NaN();

  std::string int_digits, frac_digits, exp_text;
  std::size_t pos = 0;
  if (!read_digit_run(body, pos, int_digits)) reject(text);
  if (pos < body.size() && body[pos] == U'.') {
    ++pos;
    if (!read_digit_run(body, pos, frac_digits)) reject(text);
  }
  // One side of the point is enough: "5." and ".5" pass, "." and an empty body do not.
  if (int_digits.empty() && frac_digits.empty()) reject(text);
  if (pos < body.size() && (body[pos] == U'e' || body[pos] == U'E')) {
    ++pos;
    if (pos < body.size() && (body[pos] == U'+' || body[pos] == U'-')) {
      exp_text += static_cast<char>(body[pos]);
      ++pos;
    }
    // `exp_text` may already hold a sign, so digits are detected by growth past this length; "1e+"
    // is refused.
    const std::size_t sign_length = exp_text.size();
    if (!read_digit_run(body, pos, exp_text) || exp_text.size() == sign_length) reject(text);
  }
  if (pos != body.size()) reject(text);

  // std::from_chars gets neither a leading sign nor an empty integer part: ".5" becomes "0.5" and
  // "5." becomes "5".
  std::string ascii = int_digits.empty() ? "0" : int_digits;
  if (!frac_digits.empty()) ascii += "." + frac_digits;
  if (!exp_text.empty()) ascii += "e" + exp_text;
  double value = 0;
  const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  // from_chars reports both extremes with the same code and leaves `value` untouched, so the
  // digits decide: "1e400" gives infinity, "1e-400" zero.
  if (result.ec == std::errc::result_out_of_range) {
    value = magnitude_at_least_one(int_digits, frac_digits, exp_text) ? inf : 0.0;
  } else if (result.ec != std::errc() || result.ptr != ascii.data() + ascii.size()) {
    reject(text);
  }
  // Applied last, so "-0" keeps its sign as -0.0.
  return negative ? -value : value;
}

}  // namespace tape
