#include "tape_arithmetic.h"

#include <cmath>
#include <utility>

#include "core_text.h"
#include "failures.h"
#include "number_text.h"

namespace tape {

namespace {

// Checks a metre value derived quantity (in units of `per_metre`) before it becomes an integer.
double checked(double metres, double value, double limit) {
  if (!std::isfinite(metres)) throw GeneralFailure(position_not_finite_text(shortest_text(metres)));
  if (std::fabs(value) > limit) throw GeneralFailure(position_out_of_range_text(shortest_text(metres)));
  return value;
}

// First pair of row i (1-based) in the pair sequence of a book of size n: the rows before it hold n-1, n-2,
// ...
std::int64_t first_pair_of_row(std::int64_t n, std::int64_t i) { return (i - 1) * n - (i - 1) * i / 2; }

// The pair (i, j) at index `pair` of the pair sequence of a book of size n: i from the quadratic that
// first_pair_of_row solves, settled in exact integers.
std::pair<std::int64_t, std::int64_t> pair_of(std::int64_t n, std::int64_t pair) {
  const long double b = 2.0L * n - 1;
  std::int64_t i = 1 + static_cast<std::int64_t>((b - std::sqrt(b * b - 8.0L * pair)) / 2);
  if (i < 1) i = 1;
  while (i > 1 && first_pair_of_row(n, i) > pair) --i;
  while (i < n - 1 && first_pair_of_row(n, i + 1) <= pair) ++i;
  return {i, i + 1 + (pair - first_pair_of_row(n, i))};
}

}  // namespace

std::int64_t column_index(double metres) {
  const double quotient = std::floor(metres * m2cm / COLUMN_CM);
  return static_cast<std::int64_t>(checked(metres, quotient, static_cast<double>(MAX_COLUMN_INDEX)));
}

std::int64_t label_base(double metres) {
  const double centimetres = std::trunc(metres * m2cm);
  return static_cast<std::int64_t>(checked(metres, centimetres, 2.0 * static_cast<double>(MAX_COLUMN_INDEX)));
}

double column_start_metres(std::int64_t column) { return static_cast<double>(COLUMN_CM * column) / m2cm; }

std::int64_t row_length(std::int64_t code_count) { return code_count * (code_count - 1) / 2; }

std::int64_t codebook_size_for_end(double book_end) {
  const std::int64_t needed = 2 * column_index(book_end);
  if (needed <= 2) return 2;
  auto n = static_cast<std::int64_t>(std::ceil((1 + std::sqrt(1 + 4 * static_cast<double>(needed))) / 2));
  // The double estimate is within a step or two of the answer; settle it in exact integers.
  while (n * (n - 1) < needed) ++n;
  while (n > 2 && (n - 1) * (n - 2) >= needed) --n;
  return n;
}

std::vector<std::int32_t> distinct_codes(const CodeRows& rows) {
  std::vector<std::int32_t> codes;
  std::vector<bool> seen;
  for (const auto* row : {&rows.row1, &rows.row2}) {
    for (const std::int32_t code : *row) {
      const auto index = static_cast<std::size_t>(code);
      if (index >= seen.size()) seen.resize(index + 1);
      if (seen[index]) continue;
      seen[index] = true;
      codes.push_back(code);
    }
  }
  return codes;
}

CodeRows build_code_rows(std::int32_t code_count) {
  return code_rows_slice(code_count, 0, row_length(code_count));
}

CodeRows code_rows_slice(std::int64_t code_count, std::int64_t first_column, std::int64_t count) {
  const std::int64_t n = code_count;
  CodeRows rows;
  rows.row1.resize(static_cast<std::size_t>(count));
  rows.row2.resize(static_cast<std::size_t>(count));
  const auto fill = [n, count](std::vector<std::int32_t>& row, std::int64_t first_entry) {
    // Locate the entry's pair (i, j) and member, then walk the sequence.
    auto [i, j] = pair_of(n, first_entry / 2);
    bool second = first_entry % 2 == 1;
    for (std::int64_t c = 0; c < count; ++c) {
      row[static_cast<std::size_t>(c)] = static_cast<std::int32_t>(second ? j : i);
      if (second && ++j > n) {
        ++i;
        j = i + 1;
      }
      second = !second;
    }
  };
  fill(rows.row1, first_column);
  fill(rows.row2, row_length(n) + first_column);
  return rows;
}

std::int64_t sequence_code(std::int64_t code_count, std::int64_t entry) {
  const auto [i, j] = pair_of(code_count, entry / 2);
  return entry % 2 == 0 ? i : j;
}

std::int64_t pair_entry(std::int64_t code_count, std::int64_t i, std::int64_t j) {
  return 2 * (first_pair_of_row(code_count, i) + (j - i - 1));
}

}  // namespace tape
