/*
 * Formats doubles on top of std::to_chars. The shortest form takes the fewest round-trip digits in
 * scientific notation and lays them out again by hand, while the fixed form passes on what
 * to_chars gives. Both first hand NaN and infinities to one shared helper. The decimal count is
 * read off the shortest text, so a change to that layout also changes the counts.
 */
#include "number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

#include "failures.h"

namespace tape {

namespace {

// A true result means the text is complete and the caller must stop.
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
  // Zero compares equal to -0.0, so signbit has to tell them apart.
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
  // from_chars does not accept a leading plus.
  if (*exp_first == '+') ++exp_first;
  std::from_chars(exp_first, sci.data() + sci.size(), exponent);
  const int p = exponent + 1;  // |x| = 0.d1d2...dk x 10^p
  const std::string_view ds(digits.data(), k);
  // 0.0001 has p = -3 and stays positional; 1e-05 has p = -4 and does not.
  if (p > -4 && p <= 16) {
    if (p <= 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-p), '0');
      out += ds;
    } else if (static_cast<std::size_t>(p) < k) {
      // Digits 125 with p = 2 give 12.5.
      out += ds.substr(0, static_cast<std::size_t>(p));
      out += '.';
      out += ds.substr(static_cast<std::size_t>(p));
    } else {
      out += ds;
      // Digits 12 with p = 4 give 1200.0.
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
  const auto result =
      std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed, decimals);
  out.append(buf.data(), result.ptr);
}

std::string fixed_text(double x, int decimals) {
  std::string out;
  append_fixed_text(out, x, decimals);
  return out;
}

std::string _format_m(double metres) { return fixed_text(metres, 1); }

std::optional<int> digits_after_point(double x) {
  const std::string text = shortest_text(x);
  const std::size_t point = text.find('.');
  if (point == std::string::npos) return std::nullopt;
  // 1.5e-07 gives 5, since e-07 is counted along with the 5; a whole number such as 5.0 gives 1.
  return static_cast<int>(text.size() - point - 1);
}

int _decimal_places(double x) { return digits_after_point(x).value_or(0); }

}  // namespace tape
