#include "number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

#include "failures.h"
#include "unicode_text.h"

namespace tape {

namespace {

bool append_non_finite(std::string& out, double x) {
  if (std::isnan(x)) {
    out += "nan";
  } else if (std::isinf(x)) {
    out += x < 0 ? "-inf" : "inf";
  } else {
    return false;
  }
  return true;
}

}  // namespace

void append_shortest_text(std::string& out, double x) {
  if (append_non_finite(out, x)) return;
  if (x == 0) {
    out += std::signbit(x) ? "-0.0" : "0.0";
    return;
  }
  // The shortest round-trip digits come from to_chars in scientific form: d[.ddd]e(+|-)xx.
  std::array<char, 32> buf;
  const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::scientific);
  const std::string_view sci(buf.data(), static_cast<std::size_t>(result.ptr - buf.data()));
  std::size_t pos = 0;
  if (sci[pos] == '-') {
    out += '-';
    ++pos;
  }
  const std::size_t e_pos = sci.find('e');
  std::array<char, 20> digits;
  std::size_t k = 0;
  for (std::size_t i = pos; i < e_pos; ++i) {
    if (sci[i] != '.') digits[k++] = sci[i];
  }
  int exponent = 0;
  const char* exp_first = sci.data() + e_pos + 1;
  if (*exp_first == '+') ++exp_first;
  std::from_chars(exp_first, sci.data() + sci.size(), exponent);
  const int p = exponent + 1;  // |x| = 0.d1d2...dk x 10^p
  const std::string_view ds(digits.data(), k);
  if (p > -4 && p <= 16) {
    if (p <= 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-p), '0');
      out += ds;
    } else if (static_cast<std::size_t>(p) < k) {
      out += ds.substr(0, static_cast<std::size_t>(p));
      out += '.';
      out += ds.substr(static_cast<std::size_t>(p));
    } else {
      out += ds;
      out.append(static_cast<std::size_t>(p) - k, '0');
      out += ".0";
    }
    return;
  }
  out += ds[0];
  if (k > 1) {
    out += '.';
    out += ds.substr(1);
  }
  out += 'e';
  const int e = p - 1;
  out += e < 0 ? '-' : '+';
  const int magnitude = e < 0 ? -e : e;
  if (magnitude < 10) out += '0';
  out += std::to_string(magnitude);
}

std::string shortest_text(double x) {
  std::string out;
  append_shortest_text(out, x);
  return out;
}

void append_fixed_text(std::string& out, double x, int decimals) {
  if (append_non_finite(out, x)) return;
  // Enough for 309 integer digits, a sign, a point and 17 decimals.
  std::array<char, 340> buf;
  const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed, decimals);
  out.append(buf.data(), result.ptr);
}

std::string fixed_text(double x, int decimals) {
  std::string out;
  append_fixed_text(out, x, decimals);
  return out;
}

std::string _format_m(double metres) { return fixed_text(metres, 1); }

int _decimal_places(double x) {
  const std::string text = shortest_text(x);
  const std::size_t point = text.find('.');
  return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

namespace {

// The rejected text as the user will recognise it in a message: invisible characters spelled out, long texts cut.
std::string quote_rejected(std::string_view text) {
  constexpr std::size_t max_chars = 40;
  std::string out = "'";
  std::size_t pos = 0;
  std::size_t shown = 0;
  const auto hex = [](std::uint32_t value, int width) {
    std::array<char, 9> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value, 16);
    std::string digits(buf.data(), r.ptr);
    return std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(digits.size()))), '0') +
           digits;
  };
  while (pos < text.size()) {
    if (shown == max_chars) {
      out += "…";
      break;
    }
    const auto decoded = detail::decode_utf8(text, pos);
    if (!decoded) {
      out += "\\x" + hex(static_cast<unsigned char>(text[pos]), 2);
      ++pos;
    } else {
      const char32_t c = decoded->code_point;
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

[[noreturn]] void reject(std::string_view text) { throw InvalidInput("不是有效的数字: " + quote_rejected(text)); }

bool equals_ignoring_ascii_case(std::u32string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    if (c != static_cast<unsigned char>(word[i])) return false;
  }
  return true;
}

// Reads digit ( '_'? digit )* at chars[pos], appending ASCII digits; returns false when the run is malformed (an
// underscore not between two digits). An empty run is allowed here; callers decide whether digits were required.
bool read_digit_run(std::u32string_view chars, std::size_t& pos, std::string& ascii) {
  bool previous_was_digit = false;
  while (pos < chars.size()) {
    const int value = detail::decimal_digit_value(chars[pos]);
    if (value >= 0) {
      ascii += static_cast<char>('0' + value);
      previous_was_digit = true;
      ++pos;
    } else if (chars[pos] == U'_') {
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
bool magnitude_at_least_one(std::string_view int_digits, std::string_view frac_digits, std::string_view exp_text) {
  std::int64_t order;  // the value lies in [10^(order-1), 10^order)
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
  std::u32string_view body(chars.data() + first, last - first);

  bool negative = false;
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
  if (int_digits.empty() && frac_digits.empty()) reject(text);
  if (pos < body.size() && (body[pos] == U'e' || body[pos] == U'E')) {
    ++pos;
    if (pos < body.size() && (body[pos] == U'+' || body[pos] == U'-')) {
      exp_text += static_cast<char>(body[pos]);
      ++pos;
    }
    const std::size_t sign_length = exp_text.size();
    if (!read_digit_run(body, pos, exp_text) || exp_text.size() == sign_length) reject(text);
  }
  if (pos != body.size()) reject(text);

  std::string ascii = int_digits.empty() ? "0" : int_digits;
  if (!frac_digits.empty()) ascii += "." + frac_digits;
  if (!exp_text.empty()) ascii += "e" + exp_text;
  double value = 0;
  const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    value = magnitude_at_least_one(int_digits, frac_digits, exp_text) ? inf : 0.0;
  } else if (result.ec != std::errc() || result.ptr != ascii.data() + ascii.size()) {
    reject(text);
  }
  return negative ? -value : value;
}

}  // namespace tape
