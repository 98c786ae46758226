// locate: runs of columns placed in every code book the programs make. A place is named only when it is the
// one place that explains every column; otherwise the refusal names the candidates and what settles them,
// and a hint (new tape, parent range) never turns a wrong guess into an answer.

#include "tape_location.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "failures.h"
#include "new_tape_entry.h"
#include "new_tape_generation.h"
#include "reading_refused.h"
#include "tape_arithmetic.h"

namespace tape::reading {
namespace {

// The run of `book`'s columns first + offset, for each offset.
std::vector<ColumnCodes> run_of(std::int64_t book, std::int64_t first,
                                const std::vector<std::int64_t>& offsets) {
  std::vector<ColumnCodes> run;
  for (const std::int64_t offset : offsets) {
    const CodeRows column = code_rows_slice(book, first + offset, 1);
    run.push_back({offset, column.row1[0], column.row2[0]});
  }
  return run;
}

std::vector<std::int64_t> first_columns(int count) {
  std::vector<std::int64_t> offsets;
  for (int i = 0; i < count; ++i) offsets.push_back(i);
  return offsets;
}

static_assert(NEW_TAPE_BOOK == new_tape::NEW_TAPE_BOOK_SIZE);
static_assert(LONGEST_TAPE_METRES == new_tape::MAX_END_METRES);

// Codes are below 1024, so four of them pack into one key.
std::uint64_t key(std::int32_t a, std::int32_t b, std::int32_t c = 0, std::int32_t d = 0) {
  return (static_cast<std::uint64_t>(a) << 30) | (static_cast<std::uint64_t>(b) << 20) |
         (static_cast<std::uint64_t>(c) << 10) | static_cast<std::uint64_t>(d);
}

// Why two neighbouring columns are the least a photo must show: within one book a column's pair of codes
// repeats, while the codes of two neighbouring columns stand at one place only.
TEST(CodeBookNeighbours, OneColumnRepeatsTwoNeighboursNever) {
  for (const std::int32_t codes : {4, 46, 101, 694, 700, 999}) {
    SCOPED_TRACE(std::to_string(codes) + " codes");
    const CodeRows rows = build_code_rows(codes);
    const std::size_t length = rows.row1.size();
    std::unordered_map<std::uint64_t, std::size_t> single, neighbours;
    bool single_repeats = false;
    for (std::size_t c = 0; c < length; ++c) {
      single_repeats |= !single.emplace(key(rows.row1[c], rows.row2[c]), c).second;
      if (c + 1 == length) break;
      const auto [at, fresh] =
          neighbours.emplace(key(rows.row1[c], rows.row2[c], rows.row1[c + 1], rows.row2[c + 1]), c);
      EXPECT_TRUE(fresh) << "columns " << at->second << " and " << c << " start the same pair of neighbours";
    }
    EXPECT_TRUE(single_repeats);
  }
}

TEST(Locate, NamesTheOnePlaceInEveryKindOfBook) {
  struct Case {
    std::string name;
    std::int64_t book;
    std::int64_t first;
    std::vector<std::int64_t> offsets;
    TapeHint hint;
    std::vector<std::int64_t> unread;
  };
  const std::vector<Case> cases = {
      {"new tape at its start", 700, 0, {0, 1, 2}, {}, {}},
      {"new tape near 4700 m, two columns unread", 700, 235004, {0, 1, 2, 3, 6}, {}, {235008, 235009}},
      {"new tape, its last two columns before 4800 m", 700, 239998, {0, 1}, TapeHint::new_tape(), {}},
      {"old tape of book 46 (parents 19.82-20.71 m), the book's last columns",
       46,
       1031,
       {0, 1, 2, 3},
       {},
       {}},
      {"old tape 0-4800 m at 3000 m, five unread",
       694,
       150000,
       {0, 1, 2, 8, 9},
       {},
       {150003, 150004, 150005, 150006, 150007}},
      // Parents beyond 4800 m have books of their own, searched when the parent is named.
      {"old tape 0-5000 m at 4900 m", 708, 245000, {0, 1, 2}, TapeHint::parent(0, 5000), {}},
      // Books 78 and 83 both hold these four columns; the parent range rules book 78 out.
      {"old tape 0-68 m at 57.62 m, named by its parent",
       83,
       2881,
       {0, 1, 2, 3},
       TapeHint::parent(0, 68),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TapePlace place = locate(run_of(c.book, c.first, c.offsets), c.hint);
    EXPECT_EQ(place.book_size, c.book);
    EXPECT_EQ(place.new_tape, c.book == NEW_TAPE_BOOK);
    EXPECT_EQ(place.first_column, c.first);
    EXPECT_EQ(place.last_column, c.first + c.offsets.back());
    EXPECT_DOUBLE_EQ(place.first_metres, 0.02 * static_cast<double>(c.first));
    EXPECT_DOUBLE_EQ(place.last_metres, 0.02 * static_cast<double>(c.first + c.offsets.back()));
    EXPECT_EQ(place.unread_columns, c.unread);
  }
}

// The parent ends given with an old tape's place are exactly the ends, with two decimals, that size its book.
TEST(Locate, GivesTheParentEndsOfAnOldTapesBook) {
  struct Case {
    std::int64_t book;
    std::int64_t first;
    TapeHint hint;
    double min, max;
  };
  for (const Case& c : {Case{83, 2881, TapeHint::parent(0, 68), 66.44, 68.07},
                        Case{694, 150000, {}, 4795.58, 4800}, Case{46, 1031, {}, 19.82, 20.71}}) {
    SCOPED_TRACE("book " + std::to_string(c.book));
    const TapePlace place = locate(run_of(c.book, c.first, first_columns(4)), c.hint);
    EXPECT_DOUBLE_EQ(place.parent_end_min, c.min);
    EXPECT_DOUBLE_EQ(place.parent_end_max, c.max);
    EXPECT_EQ(codebook_size_for_end(c.min), c.book);
    EXPECT_EQ(codebook_size_for_end(c.min - 0.01), c.book - 1);
    EXPECT_EQ(codebook_size_for_end(c.max), c.book);
    if (c.max < 4800) {
      EXPECT_EQ(codebook_size_for_end(c.max + 0.01), c.book + 1);
    }
  }
  EXPECT_EQ(locate(run_of(700, 5, {0, 1, 2})).parent_end_min, 0);
}

TEST(Locate, RefusesWithTheCandidatesAndWhatSettlesThem) {
  // Books 60 and 61 hold the same 30 columns, from 30.60 m of book 60 and 31.16 m of book 61.
  const std::string shared_places =
      "码本 60 的旧码带（母码带终点 34.24–35.41 m）的 30.62 m 处；码本 61 的旧码带（母码带终点 35.42–36.61 "
      "m）的 "
      "31.18 m 处";
  std::vector<ColumnCodes> random_codes = {{0, 812, 17}, {1, 3, 650}, {2, 96, 5}};
  struct Case {
    std::string name;
    std::vector<ColumnCodes> run;
    TapeHint hint;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"one column",
       run_of(700, 1000, {0}),
       {},
       "只读出 1 列完整的码，且没有两列相邻：一列的两个码在码带上会重复出现，至少需要两列相邻的完整列。"
       "请拍下更长的一段码带，或换一处完好的地方拍"},
      {"columns apart",
       run_of(700, 1000, {0, 2, 4}),
       {},
       "只读出 3 列完整的码，且没有两列相邻：一列的两个码在码带上会重复出现，至少需要两列相邻的完整列。"
       "请拍下更长的一段码带，或换一处完好的地方拍"},
      {"codes of no tape",
       random_codes,
       {},
       "读出的 3 列不符合任何码带的码本：照片中的码不是这里生成的码带，或有码读错了"},
      {"old tape 0-5000 m at 4900 m, its parent not named",
       run_of(708, 245000, first_columns(3)),
       {},
       "读出的 3 列不符合任何码带的码本：照片中的码不是这里生成的码带，或有码读错了"},
      {"new tape beyond 4800 m",
       run_of(700, 244640, first_columns(4)),
       {},
       "读出的 4 列不符合任何码带的码本：照片中的码不是这里生成的码带，或有码读错了"},
      {"four columns two books hold",
       run_of(83, 2881, first_columns(4)),
       {},
       "读出的 4 列符合不止一处：码本 78 的旧码带（母码带终点 58.54–60.07 m）的 53.82 m 处；码本 83 "
       "的旧码带（母码带终点 66.44–68.07 m）的 57.62 m 处。"
       "请拍下更长的一段码带（包含更多列），或给出母码带的起点和终点"},
      {"ten columns two books share",
       run_of(60, 1531, first_columns(10)),
       {},
       "读出的 10 列符合不止一处：" + shared_places +
           "。请拍下更长的一段码带（包含更多列），或给出母码带的起点和终点"},
      {"an old tape said to be new", run_of(83, 2881, first_columns(4)), TapeHint::new_tape(),
       "读出的 4 列不符合新码带，而符合：码本 78 的旧码带（母码带终点 58.54–60.07 m）的 53.82 m 处；码本 83 "
       "的旧码带（母码带终点 66.44–68.07 m）的 57.62 m 处。请确认这是哪种码带"},
      // The true parent ends at 35 m (book 60); typed a metre long it names book 61, which fits as well.
      {"the shared columns, the parent end typed a metre long", run_of(60, 1531, first_columns(10)),
       TapeHint::parent(0, 36),
       "读出的 10 列在母码带 0.0–36.0 m（码本 61）上，但也符合别处：码本 61 的旧码带（母码带终点 35.42–36.61 "
       "m）的 "
       "31.18 m 处；码本 60 的旧码带（母码带终点 34.24–35.41 m）的 30.62 m "
       "处。请拍下更长的一段码带（包含更多列），"
       "并核对母码带的起点和终点"},
      // The true parent ends at 68 m (book 83); typed a metre long it names book 84, which does not fit.
      {"the parent end typed into the next book", run_of(83, 2881, first_columns(4)),
       TapeHint::parent(0, 69.07),
       "读出的 4 列不在母码带 0.0–69.07 m（码本 84）上，而符合：码本 78 的旧码带（母码带终点 58.54–60.07 "
       "m）的 53.82 m 处；码本 83 的旧码带（母码带终点 66.44–68.07 m）的 "
       "57.62 m 处。请核对母码带的起点和终点"},
      {"the parent's book, outside the parent", run_of(83, 2881, first_columns(4)), TapeHint::parent(60, 68),
       "读出的 4 列不在母码带 60.0–68.0 m（码本 83）上，而符合：码本 78 的旧码带（母码带终点 58.54–60.07 "
       "m）的 53.82 m 处；码本 83 的旧码带（母码带终点 66.44–68.07 m）的 "
       "57.62 m 处。请核对母码带的起点和终点"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      const TapePlace place = locate(c.run, c.hint);
      ADD_FAILURE() << "placed in book " << place.book_size << " at column " << place.first_column;
    } catch (const ReadingRefused& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// What settles the refusals above: more columns, or a parent range that rules the other book out. Books
// share long stretches: 78 and 83 hold the same 36 columns from 57.02 m of book 83.
TEST(Locate, MoreColumnsOrTheParentRangeSettleIt) {
  EXPECT_THROW((void)locate(run_of(83, 2851, first_columns(36))), ReadingRefused);
  EXPECT_EQ(locate(run_of(83, 2851, first_columns(37))).book_size, 83);
  // Columns 1525-1540 of book 60 run out of what book 61 shares.
  const TapePlace longer = locate(run_of(60, 1525, first_columns(16)));
  EXPECT_EQ(longer.book_size, 60);
  EXPECT_EQ(longer.first_column, 1525);
  // Books 60 and 64 share columns 1217-1218 of book 60; parents of book 64 end after 39 m.
  EXPECT_THROW((void)locate(run_of(60, 1217, {0, 1})), ReadingRefused);
  EXPECT_EQ(locate(run_of(60, 1217, {0, 1}), TapeHint::parent(0, 35)).book_size, 60);
  EXPECT_EQ(locate(run_of(60, 1217, {0, 1, 2})).book_size, 60);
  // Typed a metre short of the true 68 m, the parent still has book 83: still right.
  EXPECT_EQ(locate(run_of(83, 2881, first_columns(4)), TapeHint::parent(0, 67)).first_column, 2881);
}

TEST(Locate, RefusesParentRangesNoTapeHas) {
  const std::vector<ColumnCodes> run = run_of(83, 2881, first_columns(4));
  struct Case {
    double start, end;
    std::string message;
  };
  for (const Case& c :
       {Case{0, std::numeric_limits<double>::infinity(), "母码带的起点和终点必须是有限的数字"},
        Case{-1, 68, "母码带起点必须大于或等于零"}, Case{68, 68, "母码带终点必须大于母码带起点"}}) {
    SCOPED_TRACE(c.message);
    try {
      (void)locate(run, TapeHint::parent(c.start, c.end));
      ADD_FAILURE() << "accepted";
    } catch (const InvalidInput& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace tape::reading
