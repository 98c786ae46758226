/*
 * Turns paper text into a Paper and back, and holds the limits a paper must meet. parse_paper
 * takes sheets from a table and passes roll sizes to roll_paper, which runs check_paper, so typed
 * and computed rolls meet the same limits. Numbers are read and written without regard to the
 * locale, so the decimal mark is a point.
 */
#include "paper.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>

#include "failures.h"
#include "print_geometry.h"
#include "print_text.h"

namespace tape::print {

namespace {

constexpr std::string_view ROLL_PREFIX = "roll:";

struct Sheet {
  std::string_view name;
  double long_side_mm;
  double short_side_mm;
};

// Names stay in lower case because parse_paper compares them with lowered text. check_paper
// compares the sides exactly, so a sheet built by hand needs these very values, long side first.
constexpr std::array<Sheet, 3> SHEETS = {{
    {"a4", 297, 210},
    {"a3", 420, 297},
    {"letter", 279.4, 215.9},
}};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The result is a view into the caller's characters and lives no longer than they do.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

std::string lower_ascii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Plain decimal millimetres: digits with an optional fraction; no sign, exponent or other spelling.
std::optional<double> parse_millimetres(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const auto all_digits = [](std::string_view part) {
    for (const char c : part) {
      if (c < '0' || c > '9') return false;
    }
    return true;
  };
  // Checked before from_chars, which would itself accept "-5" or "1e3". "62.5" and "60" pass; ".5"
  // fails here and "62." on the next line.
  if (whole.empty() || !all_digits(whole) || !all_digits(fraction)) return std::nullopt;
  if (point != std::string_view::npos && fraction.empty()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string millimetres_text(double value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  return error == std::errc() ? std::string(text, end) : std::string("?");
}

[[noreturn]] void refuse_roll_text(std::string_view text) { throw InvalidInput(unreadable_roll_text(text)); }

}  // namespace

void check_paper(const Paper& paper) {
  if (paper.kind == PaperKind::sheet) {
    for (const Sheet& sheet : SHEETS) {
      if (paper.name == sheet.name && paper.width_mm == sheet.long_side_mm &&
          paper.height_mm == sheet.short_side_mm)
        return;
    }
    throw InvalidInput(unknown_paper_text(paper.name));
  }
  const std::string width = millimetres_text(paper.width_mm);
  const std::string length = millimetres_text(paper.height_mm);
  // Written so that NaN fails every check.
  if (!(paper.width_mm <= MAX_PAGE_MM)) {
    throw InvalidInput(roll_too_wide_text(width));
  }
  if (!(paper.height_mm <= MAX_PAGE_MM)) {
    throw InvalidInput(roll_too_long_text(length, width));
  }
  if (!(paper.width_mm >= ROLL_MIN_WIDTH_MM)) {
    throw InvalidInput(roll_too_narrow_text(width));
  }
  if (!(paper.height_mm >= ROLL_MIN_LENGTH_MM)) {
    throw InvalidInput(roll_too_short_text(length));
  }
}

Paper parse_paper(std::string_view text) {
  if (trimmed(text).empty()) throw InvalidInput(no_paper_text());
  // Lowering lets "ROLL:60X1000" through; the failures below quote the caller's own spelling
  // instead.
  const std::string lower = lower_ascii(trimmed(text));
  for (const Sheet& sheet : SHEETS) {
    if (lower == sheet.name) return Paper{PaperKind::sheet, lower, sheet.long_side_mm, sheet.short_side_mm};
  }
  if (!std::string_view(lower).starts_with(ROLL_PREFIX)) {
    throw InvalidInput(unknown_paper_text(trimmed(text)));
  }
  const std::string_view size = std::string_view(lower).substr(ROLL_PREFIX.size());
  // "62.5x1000" splits into 62.5 and 1000. A second 'x', or a space beside the first, ends up in
  // one of the parts and parse_millimetres refuses it.
  const std::size_t cross = size.find('x');
  if (cross == std::string_view::npos) refuse_roll_text(trimmed(text));
  const std::optional<double> width = parse_millimetres(size.substr(0, cross));
  const std::optional<double> length = parse_millimetres(size.substr(cross + 1));
  if (!width || !length) refuse_roll_text(trimmed(text));
  return roll_paper(*width, *length);
}

Paper roll_paper(double width_mm, double length_mm) {
  Paper paper{PaperKind::roll, "roll", width_mm, length_mm};
  check_paper(paper);
  return paper;
}

std::string paper_text(const Paper& paper) {
  if (paper.kind == PaperKind::sheet) return paper.name;
  return "roll:" + millimetres_text(paper.width_mm) + "x" + millimetres_text(paper.height_mm);
}

}  // namespace tape::print
