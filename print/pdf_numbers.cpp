#include "pdf_numbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace tape::print {

namespace {

// printf("%.*f", precision, value) in the C locale, into `buffer`; its length.
std::size_t fixed(std::array<char, 512>& buffer, double value, int precision) {
  const auto [end, error] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, precision);
  return error == std::errc() ? static_cast<std::size_t>(end - buffer.data()) : 0;
}

}  // namespace

void append_cairo_number(std::string& out, double value) {
  if (value == 0.0) value = 0.0;  // no sign on a negative zero
  std::array<char, 512> buffer{};
  std::size_t length = 0;
  if (std::fabs(value) >= 0.1) {
    length = fixed(buffer, value, 6);
  } else {
    // As cairo does: at full precision first, to count the zeros after the point, then again with six digits
    // after them, which rounds the number as a shorter print would not.
    length = fixed(buffer, value, 18);
    const char* digit = std::strchr(buffer.data(), '.');
    int zeros = 0;
    if (digit) {
      for (++digit; *digit == '0'; ++digit) ++zeros;
    }
    if (zeros + 6 < 18) length = fixed(buffer, value, zeros + 6);
  }
  std::string_view text(buffer.data(), length);
  if (text.find('.') != std::string_view::npos) {
    while (text.ends_with('0')) text.remove_suffix(1);
    if (text.ends_with('.')) text.remove_suffix(1);
  }
  out += text;
}

namespace {

// Below this an entry is written as 0, as cairo writes it: a part in 1e12 of the largest of the first four.
double tiny_for(const cairo_matrix_t& m) {
  return std::max({std::fabs(m.xx), std::fabs(m.xy), std::fabs(m.yx), std::fabs(m.yy)}) * 1e-12;
}

void append_entry(std::string& out, double entry, double tiny) {
  append_cairo_number(out, std::fabs(entry) < tiny ? 0 : entry);
}

void append_linear(std::string& out, const cairo_matrix_t& m, double tiny) {
  append_entry(out, m.xx, tiny);
  out += ' ';
  append_entry(out, m.yx, tiny);
  out += ' ';
  append_entry(out, m.xy, tiny);
  out += ' ';
  append_entry(out, m.yy, tiny);
}

void append_translation(std::string& out, const cairo_matrix_t& m, double tiny) {
  out += ' ';
  append_entry(out, m.x0, tiny);
  out += ' ';
  append_entry(out, m.y0, tiny);
}

}  // namespace

void append_cairo_matrix(std::string& out, const cairo_matrix_t& matrix) {
  const double tiny = tiny_for(matrix);
  append_linear(out, matrix, tiny);
  append_translation(out, matrix, tiny);
}

void CairoMatrixTexts::append(std::string& out, const cairo_matrix_t& matrix) {
  const double tiny = tiny_for(matrix);
  if (linear_text_.empty() || matrix.xx != linear_.xx || matrix.yx != linear_.yx || matrix.xy != linear_.xy ||
      matrix.yy != linear_.yy) {
    linear_ = matrix;
    linear_text_.clear();
    append_linear(linear_text_, matrix, tiny);
  }
  out += linear_text_;
  append_translation(out, matrix, tiny);
}

}  // namespace tape::print
