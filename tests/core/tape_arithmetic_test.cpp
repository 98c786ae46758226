/*
 * Checks the arithmetic that turns metres into tape columns and columns into codes. A length
 * becomes a column by flooring metres / 0.02, and the column count picks the smallest book of n
 * codes whose n(n-1)/2 columns reach it. The codes come from one sequence, the pairs (i, j) with i
 * < j written out in order and cut in the middle into row 1 and row 2. Whole rows, slices and
 * single entries are compared with each other and with results found by separate means, so a
 * change to one of them shows as a disagreement.
 */
#include "tape_arithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "failures.h"

namespace tape {
namespace {

// In double arithmetic 0.58 / 0.02 falls just short of 29, so the column is 28; rounding to
// centimetres first would give 29. For -0.01 the quotient -0.5 is floored to -1, not cut to 0.
TEST(ColumnIndex, FloorsTheDoubleQuotientWithoutRoundingToCentimetres) {
  const struct {
    double metres;
    std::int64_t column;
  } cases[] = {{0, 0},     {0.01, 0},   {0.02, 1},    {0.03, 1},   {0.29, 14},
               {0.57, 28}, {0.58, 28},  {1.16, 57},   {100, 5000}, {4800, 240000},
               {-0.0, 0},  {-0.01, -1}, {12.35, 617}, {12.5, 625}, {1e6, 50'000'000}};
  for (const auto& c : cases) EXPECT_EQ(column_index(c.metres), c.column) << c.metres;
}

// 0.29 * 100 is 28.999999999999996 as a double and truncates to 28, so a label may stand one
// centimetre below the value as typed.
TEST(LabelBase, TruncatesTheCentimetreProduct) {
  const struct {
    double metres;
    std::int64_t cm;
  } cases[] = {{0.01, 1},   {0.29, 28},    {0.58, 57}, {1.15, 114},
               {4.35, 434}, {12.35, 1235}, {10, 1000}, {-0.0, 0}};
  for (const auto& c : cases) EXPECT_EQ(label_base(c.metres), c.cm) << c.metres;
}

// The limit lies well below 64-bit overflow: 3e16 m would be column 1.5e18, which still fits the
// type yet is refused, while 2e16 m gives 1e18 and passes.
TEST(ColumnIndex, RefusesValuesWithoutAColumn) {
  const double inf = std::numeric_limits<double>::infinity();
  for (const double bad : {std::numeric_limits<double>::quiet_NaN(), inf, -inf, 1e300, 3e16, -3e16}) {
    EXPECT_THROW((void)column_index(bad), GeneralFailure) << bad;
    EXPECT_THROW((void)label_base(bad), GeneralFailure) << bad;
  }
  EXPECT_NO_THROW((void)column_index(2e16));
}

// Book 4 has the six pairs 12 13 14 23 24 34, twelve entries in all, so each row takes six. With
// an odd number of pairs, as in book 3, the cut splits a pair: 1 2 1 and 3 2 3.
TEST(CodeRows, AreTheTwoHalvesOfThePairSequence) {
  const CodeRows two = build_code_rows(2);
  EXPECT_EQ(two.row1, std::vector<std::int32_t>{1});
  EXPECT_EQ(two.row2, std::vector<std::int32_t>{2});
  const CodeRows four = build_code_rows(4);
  EXPECT_EQ(four.row1, (std::vector<std::int32_t>{1, 2, 1, 3, 1, 4}));
  EXPECT_EQ(four.row2, (std::vector<std::int32_t>{2, 3, 2, 4, 3, 4}));
}

TEST(CodeRows, SevenHundredBookMatchesTheFlatPairSequence) {
  const CodeRows rows = build_code_rows(700);
  ASSERT_EQ(rows.row1.size(), 244650u);
  ASSERT_EQ(rows.row2.size(), 244650u);
  std::vector<std::int32_t> flat;
  for (std::int32_t i = 1; i <= 700; ++i)
    for (std::int32_t j = i + 1; j <= 700; ++j) flat.insert(flat.end(), {i, j});
  EXPECT_TRUE(std::equal(rows.row1.begin(), rows.row1.end(), flat.begin()));
  EXPECT_TRUE(std::equal(rows.row2.begin(), rows.row2.end(), flat.begin() + 244650));
  // Row 2 starts at entry 244650, which is pair 122325. The pairs starting with 205 begin at pair
  // 121890, so this one is 435 further on, and 206 + 435 gives 641.
  EXPECT_EQ((std::vector<std::int32_t>(rows.row2.begin(), rows.row2.begin() + 4)),
            (std::vector<std::int32_t>{205, 641, 205, 642}));
}

TEST(CodeRows, DifferentBookSizesDisagree) {
  const CodeRows a = build_code_rows(33);
  const CodeRows b = build_code_rows(46);
  std::size_t agree = 0;
  while (a.row1[agree] == b.row1[agree]) ++agree;
  // Both books open with the 32 pairs (1,2) to (1,33), which is 64 entries. Then book 33 goes on
  // with 2 and book 46 with 1, and that difference is what ends the loop.
  EXPECT_EQ(agree, 64u);
  EXPECT_NE(a.row2[0], b.row2[0]);
}

TEST(CodeRows, SliceEqualsTheSameColumnsOfTheWholeRows) {
  for (const std::int32_t n : {2, 3, 4, 5, 33, 46, 101, 694}) {
    const CodeRows whole = build_code_rows(n);
    const std::int64_t length = row_length(n);
    // An odd start falls on the second code of a pair. Book 2 has a single column, so its start of
    // 1 asks for zero columns at the very end and must give empty rows.
    for (const std::int64_t first : {std::int64_t{0}, std::int64_t{1}, length / 3, length - 1}) {
      const std::int64_t count = std::min<std::int64_t>(length - first, 1000);
      const CodeRows slice = code_rows_slice(n, first, count);
      const auto at = [&](const std::vector<std::int32_t>& row) {
        return std::vector<std::int32_t>(row.begin() + first, row.begin() + first + count);
      };
      EXPECT_EQ(slice.row1, at(whole.row1)) << n << " from " << first;
      EXPECT_EQ(slice.row2, at(whole.row2)) << n << " from " << first;
    }
  }
}

// Entry p of the pair sequence of a book of size n, found by bisection over the rows of pairs: an independent
// way to the same answer that code_rows_slice reaches by solving a quadratic.
std::int64_t pair_sequence_entry(std::int64_t n, std::int64_t p) {
  const __int128 pair = p / 2;
  // Number of pairs that come before those starting with i; in book 4 this is 0, 3 and 5 for i =
  // 1, 2 and 3.
  const auto first_pair = [n](__int128 i) { return (i - 1) * n - (i - 1) * i / 2; };
  std::int64_t lo = 1, hi = n - 1;  // largest i with first_pair(i) <= pair
  while (lo < hi) {
    // The midpoint is rounded up because lo = mid must make progress; rounded down, the loop would
    // never end once hi is lo + 1.
    const std::int64_t mid = lo + (hi - lo + 1) / 2;
    if (first_pair(mid) <= pair)
      lo = mid;
    else
      hi = mid - 1;
  }
  // An even entry is the first code of its pair, an odd one the second. In book 4, entry 9 is in
  // pair 4, the search ends at lo = 2 with first_pair 3, and the code is 2 + 1 + (4 - 3) = 4.
  return p % 2 == 0 ? lo : static_cast<std::int64_t>(lo + 1 + (pair - first_pair(lo)));
}

TEST(CodeRows, SliceOfAHugeBookFollowsThePairSequence) {
  for (const std::int64_t n : {std::int64_t{1'000'003}, std::int64_t{1'500'000'000}}) {
    const std::int64_t half = row_length(n);
    for (const std::int64_t first : {std::int64_t{0}, half / 7, half - 3}) {
      const CodeRows slice = code_rows_slice(n, first, 3);
      for (std::int64_t c = 0; c < 3; ++c) {
        EXPECT_EQ(slice.row1[c], pair_sequence_entry(n, first + c)) << n << " column " << first + c;
        EXPECT_EQ(slice.row2[c], pair_sequence_entry(n, half + first + c)) << n << " column " << first + c;
      }
    }
    EXPECT_EQ(code_rows_slice(n, half - 1, 1).row2[0], n);  // the sequence ends with the pair (n-1, n)
  }
}

// sequence_code and pair_entry: the two rows entry by entry, and every pair found where it stands, for the
// small books (where rows begin and end) and the two books tapes use most.
TEST(SequenceCode, IsTheRowsEntryByEntryAndPairEntryFindsEachPair) {
  std::vector<std::int64_t> books;
  for (std::int64_t n = 2; n <= 40; ++n) books.push_back(n);
  books.insert(books.end(), {694, 700});
  for (const std::int64_t n : books) {
    const CodeRows rows = build_code_rows(static_cast<std::int32_t>(n));
    const std::int64_t half = row_length(n);
    for (std::int64_t c = 0; c < half; ++c) {
      ASSERT_EQ(sequence_code(n, c), rows.row1[c]) << n << " column " << c;
      ASSERT_EQ(sequence_code(n, half + c), rows.row2[c]) << n << " column " << c;
    }
    for (std::int64_t i = 1; i < n; ++i) {
      for (std::int64_t j = i + 1; j <= n; ++j) {
        const std::int64_t entry = pair_entry(n, i, j);
        ASSERT_EQ(entry % 2, 0);
        ASSERT_EQ(sequence_code(n, entry), i) << n << " pair " << i << "," << j;
        ASSERT_EQ(sequence_code(n, entry + 1), j) << n << " pair " << i << "," << j;
      }
    }
  }
  const std::int64_t huge = 1'500'000'000;
  EXPECT_EQ(sequence_code(huge, 2 * row_length(huge) - 1), huge);
  EXPECT_EQ(sequence_code(huge, pair_entry(huge, 777'777'777, 1'234'567'890) + 1), 1'234'567'890);
}

// 4800 m is 240000 columns: book 693 has 239778 and falls short, book 694 has 240471 and reaches
// them. Ends at or below zero still get book 2, the smallest that holds a pair.
TEST(CodebookSize, IsTheSmallestBookWhoseRowsReachTheEnd) {
  const struct {
    double end;
    std::int64_t size;
  } cases[] = {{0, 2},   {0.02, 2},  {0.04, 3},   {1, 11},     {10, 33},
               {20, 46}, {100, 101}, {1000, 317}, {4800, 694}, {-5, 2}};
  for (const auto& c : cases) EXPECT_EQ(codebook_size_for_end(c.end), c.size) << c.end;
  for (const double end : {0.06, 0.5, 7.77, 123.45, 99999.99, 1e9, 2e16}) {
    const std::int64_t n = codebook_size_for_end(end);
    const std::int64_t columns = column_index(end);
    EXPECT_GE(row_length(n), columns) << end;
    EXPECT_LT(row_length(n - 1), columns) << end;
  }
}

TEST(CodebookSize, RefusesEndsWithoutAColumn) {
  for (const double end :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e17}) {
    EXPECT_THROW((void)codebook_size_for_end(end), GeneralFailure) << end;
  }
}

TEST(DistinctCodes, FollowTheOrderOfFirstReading) {
  // Book 4: row 1 is 1 2 1 3 1 4, row 2 is 2 3 2 4 3 4.
  EXPECT_EQ(distinct_codes(build_code_rows(4)), (std::vector<std::int32_t>{1, 2, 3, 4}));
  // Columns 3 and 4 hold 3 1 in row 1 and 4 3 in row 2. Row 1 is read to its end before row 2,
  // hence 3 1 4; reading column by column would give 3 4 1.
  EXPECT_EQ(distinct_codes(code_rows_slice(4, 3, 2)), (std::vector<std::int32_t>{3, 1, 4}));
  EXPECT_TRUE(distinct_codes(CodeRows{}).empty());
}

}  // namespace
}  // namespace tape
