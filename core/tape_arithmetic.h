// Columns, centimetre labels and the code numbers of each column. Pure functions, safe from any thread.
//
// A tape is cut into columns 2 cm wide; column c covers the centimetres [2c, 2c + 2). A code book of size n
// holds the codes 1..n; its pair sequence lists, for every i in 1..n and j in i+1..n, the numbers i then j.
// Row 1 is the first half of that sequence and row 2 the second half; column c shows row 1's entry c on top
// and row 2's entry c below.
#pragma once

#include <cstdint>
#include <vector>

#include "tape_geometry.h"

namespace tape {

inline constexpr int m2cm = 100;

// Largest column index the arithmetic accepts. Far beyond any tape, and small enough that twice it, and the
// code book sizing built on it, stay inside 64-bit integers.
inline constexpr std::int64_t MAX_COLUMN_INDEX = std::int64_t{1} << 60;

// floor(metres * 100 / 2) in double precision, without rounding to whole centimetres first (0.58 m is column
// 28). Throws GeneralFailure when metres is not finite or its column lies beyond +-MAX_COLUMN_INDEX.
[[nodiscard]] std::int64_t column_index(double metres);

// metres * 100 truncated toward zero (0.29 m gives 28). Throws GeneralFailure like column_index.
[[nodiscard]] std::int64_t label_base(double metres);

// The metres where column `column` begins, as the labels read it (2 cm a column): 0.58 for column 29. Not
// always a value whose column_index is `column` (0.58 x 100 is 57.99999999999999).
[[nodiscard]] double column_start_metres(std::int64_t column);

// Entries in each row of a code book of size n: n * (n - 1) / 2. REQUIRES: n >= 2.
[[nodiscard]] std::int64_t row_length(std::int64_t code_count);

struct CodeRows {
  std::vector<std::int32_t> row1;  // top cells, column by column
  std::vector<std::int32_t> row2;  // bottom cells
};

// The two whole rows of a code book. REQUIRES: 2 <= code_count <= 65536 (larger books do not fit in memory).
[[nodiscard]] CodeRows build_code_rows(std::int32_t code_count);

// Smallest code book n >= 2 whose rows hold the column of `book_end` (in metres): 20 m -> 46, 4800 m -> 694.
// Throws GeneralFailure when book_end has no column (not finite, or beyond the arithmetic's range).
[[nodiscard]] std::int64_t codebook_size_for_end(double book_end);

// The codes the rows show, each once, in the order a generation first reads them: row 1 column by column,
// then row 2.
[[nodiscard]] std::vector<std::int32_t> distinct_codes(const CodeRows& rows);

// The code at `entry` of the pair sequence of a code book of size n, in constant time: row 1 holds entries
// 0 .. row_length(n) - 1 (column c is entry c), row 2 the rest (column c is entry row_length(n) + c).
// REQUIRES: code_count >= 2, 0 <= entry < 2 * row_length(code_count).
[[nodiscard]] std::int64_t sequence_code(std::int64_t code_count, std::int64_t entry);

// The entry of the pair sequence of a code book of size n that holds i of the pair (i, j); j stands in the
// next entry. REQUIRES: 1 <= i < j <= code_count.
[[nodiscard]] std::int64_t pair_entry(std::int64_t code_count, std::int64_t i, std::int64_t j);

// Columns [first_column, first_column + count) of the rows of a code book, without building the whole rows.
// REQUIRES: code_count >= 2, first_column >= 0, first_column + count <= row_length(code_count).
[[nodiscard]] CodeRows code_rows_slice(std::int64_t code_count, std::int64_t first_column,
                                       std::int64_t count);

}  // namespace tape
