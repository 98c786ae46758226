// locate: runs of columns placed in every code book of every kind of tape the programs make, with the scale
// labels read beside them as a second witness. A place is named only when it is the one place the codes fit
// and every label agrees with; otherwise the refusal names the candidates and what settles them, and a hint
// (a kind, a parent range) never turns a wrong guess into an answer.

#include "tape_location.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "failures.h"
#include "new_tape_family.h"
#include "old_tape_family.h"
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

const TapeFamilies EVERY = {new_tape::family(), old_tape::family()};
const TapeHint ANY = TapeHint::any(EVERY);
const TapeHint NEW = TapeHint::of_kind(EVERY, new_tape::family());
TapeHint parent(double start, double end) { return TapeHint::whole(EVERY, old_tape::family(), {start, end}); }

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

std::vector<std::string> kinds_of(const TapePlace& place) {
  std::vector<std::string> kinds;
  for (const auto& family : place.families) kinds.emplace_back(family->json_name());
  return kinds;
}

TEST(Locate, NamesTheOnePlaceInEveryKindOfBook) {
  struct Case {
    std::string name;
    std::int64_t book;
    std::int64_t first;
    std::vector<std::int64_t> offsets;
    TapeHint hint;
    std::vector<std::string> kinds;
    std::vector<std::int64_t> unread;
  };
  const std::vector<Case> cases = {
      {"new tape at its start", 700, 0, {0, 1, 2}, NEW, {"new"}, {}},
      {"new tape, its last two columns before 4800 m", 700, 239998, {0, 1}, NEW, {"new"}, {}},
      {"old tape of book 46 (parents 19.82-20.71 m), the book's last columns",
       46,
       1031,
       {0, 1, 2, 3},
       ANY,
       {"old"},
       {}},
      {"old tape 0-4800 m at 3000 m, five unread",
       694,
       150000,
       {0, 1, 2, 8, 9},
       ANY,
       {"old"},
       {150003, 150004, 150005, 150006, 150007}},
      {"old tape 0-5000 m at 4900 m, its parent not named", 708, 245000, {0, 1, 2}, ANY, {"old"}, {}},
      {"old tape 0-5000 m at 4900 m, named by its parent",
       708,
       245000,
       {0, 1, 2},
       parent(0, 5000),
       {"old"},
       {}},
      {"old tape 0-9970 m, its last columns", 999, 498497, {0, 1, 2, 3}, ANY, {"old"}, {}},
      {"old tape 0-9000 m at 6000 m, named by its parent",
       codebook_size_for_end(9000),
       300000,
       {0, 1, 2, 3, 4},
       parent(0, 9000),
       {"old"},
       {}},
      // The new tapes' book is also the book of parents ending 4879.04-4893.01 m: the same place.
      {"the new tapes' book at 3000 m, two unread, nothing said",
       700,
       150000,
       {0, 1, 2, 3, 6},
       ANY,
       {"new", "old"},
       {150004, 150005}},
      {"the new tapes' book at 3000 m, an old tape's parent named",
       700,
       150000,
       {0, 1, 2},
       parent(0, 4885),
       {"old"},
       {}},
      {"the new tapes' book beyond 4800 m: an old tape's only", 700, 242000, {0, 1, 2}, ANY, {"old"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TapePlace place = locate(run_of(c.book, c.first, c.offsets), {}, c.hint);
    EXPECT_EQ(place.book_size, c.book);
    EXPECT_EQ(kinds_of(place), c.kinds);
    EXPECT_EQ(place.first_column, c.first);
    EXPECT_EQ(place.last_column, c.first + c.offsets.back());
    EXPECT_DOUBLE_EQ(place.first_metres, 0.02 * static_cast<double>(c.first));
    EXPECT_DOUBLE_EQ(place.last_metres, 0.02 * static_cast<double>(c.first + c.offsets.back()));
    EXPECT_EQ(place.unread_columns, c.unread);
    EXPECT_FALSE(place.settled_by_labels);
  }
}

// The parent ends of an old tape's book are exactly the ends, with two decimals, that size its book.
TEST(OldTapeBooks, ParentEndsAreTheEndsThatSizeTheBook) {
  struct Case {
    std::int32_t book;
    double min, max;
  };
  for (const Case& c : {Case{46, 19.82, 20.71}, Case{83, 66.44, 68.07}, Case{694, 4795.58, 4809.43},
                        Case{700, 4879.04, 4893.01}, Case{999, 9950.08, 9970.03}}) {
    SCOPED_TRACE("book " + std::to_string(c.book));
    const EndRange ends = old_tape::parent_ends(c.book);
    EXPECT_DOUBLE_EQ(ends.min, c.min);
    EXPECT_DOUBLE_EQ(ends.max, c.max);
    EXPECT_EQ(codebook_size_for_end(c.min), c.book);
    EXPECT_EQ(codebook_size_for_end(c.min - 0.01), c.book - 1);
    EXPECT_EQ(codebook_size_for_end(c.max), c.book);
    EXPECT_EQ(codebook_size_for_end(c.max + 0.01), c.book + 1);
  }
}

void expect_refused(const std::vector<ColumnCodes>& run, const std::vector<ScaleLabel>& labels,
                    const TapeHint& hint, const std::string& message) {
  try {
    const TapePlace place = locate(run, labels, hint);
    ADD_FAILURE() << "placed in book " << place.book_size << " at column " << place.first_column;
  } catch (const ReadingRefused& e) {
    EXPECT_EQ(std::string(e.what()), message);
  }
}

// Books 78 and 83 hold the same 36 columns: from 53.82 m of book 78 (parents 58.54-60.07 m) and 57.62 m of
// book 83 (parents 66.44-68.07 m). The codes alone cannot tell them apart.
const std::vector<ColumnCodes> SHARED_78_83 = run_of(78, 2691, first_columns(4));
const std::string PLACES_78_83 =
    "码本 78 的旧码带（母码带终点 58.54–60.07 m）的 53.82 m 处；码本 83 的旧码带（母码带终点 66.44–68.07 "
    "m）的 "
    "57.62 m 处";

TEST(Locate, WithoutLabelsRefusesWithTheCandidatesAndWhatSettlesThem) {
  const std::vector<ColumnCodes> random_codes = {{0, 812, 17}, {1, 3, 650}, {2, 96, 5}};
  struct Case {
    std::string name;
    std::vector<ColumnCodes> run;
    TapeHint hint;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"one column", run_of(700, 1000, {0}), ANY,
       "只读出 1 列完整的码，且没有两列相邻：一列的两个码在码带上会重复出现，至少需要两列相邻的完整列。"
       "请拍下更长的一段码带，或换一处完好的地方拍"},
      {"columns apart", run_of(700, 1000, {0, 2, 4}), ANY,
       "只读出 3 列完整的码，且没有两列相邻：一列的两个码在码带上会重复出现，至少需要两列相邻的完整列。"
       "请拍下更长的一段码带，或换一处完好的地方拍"},
      {"codes of no tape", random_codes, ANY,
       "读出的 3 列不符合任何码带的码本：照片中的码不是这里生成的码带，或有码读错了"},
      {"four columns two books hold", SHARED_78_83, ANY,
       "读出的 4 列符合不止一处：" + PLACES_78_83 +
           "。请拍下更长的一段码带（包含更多列），或给出母码带的起点和终点"},
      {"an old tape said to be new", SHARED_78_83, NEW,
       "读出的 4 列不符合新码带，而符合：" + PLACES_78_83 + "。请确认这是哪种码带"},
      {"a new tape at 4700 m, said to be new: book 925 holds it too", run_of(700, 235004, first_columns(12)),
       NEW,
       "读出的 12 列符合新码带，但也符合别处：新码带或码本 700 的旧码带（母码带终点 4879.04–4893.01 m）的 "
       "4700.08 m 处；码本 925 的旧码带（母码带终点 8528.54–8547.01 m）的 6455.08 m "
       "处。请拍下更长的一段码带（"
       "包含更多列），或给出母码带的起点和终点"},
      {"an old tape beyond 4800 m said to be new", run_of(700, 244640, first_columns(4)), NEW,
       "读出的 4 列不符合新码带，而符合：码本 700 的旧码带（母码带终点 4879.04–4893.01 m）的 4892.80 m "
       "处。请确认这是哪种码带"},
      // The parent of 0-60 m typed as 0-67 m names book 83, which holds these columns too: the codes alone
      // cannot say which, so the answer is refused rather than given in the book typed.
      {"the parent end typed 7 m long", SHARED_78_83, parent(0, 67),
       "读出的 4 列在母码带 0.0–67.0 m（码本 83）上，但也符合别处：码本 83 的旧码带（母码带终点 66.44–68.07 "
       "m）的 57.62 m 处；码本 78 的旧码带（母码带终点 58.54–60.07 m）的 53.82 m "
       "处。请拍下更长的一段码带（包含"
       "更多列），并核对母码带的起点和终点"},
      {"the parent end typed into a book that does not hold them", SHARED_78_83, parent(0, 69.07),
       "读出的 4 列不在母码带 0.0–69.07 m（码本 84）上，而符合：" + PLACES_78_83 +
           "。请核对母码带的起点和终点"},
      {"the parent's book, outside the parent", SHARED_78_83, parent(54, 60),
       "读出的 4 列不在母码带 54.0–60.0 m（码本 78）上，而符合：" + PLACES_78_83 +
           "。请核对母码带的起点和终点"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_refused(c.run, {}, c.hint, c.message);
  }
}

// What settles a place without labels: more columns, the only place in every book.
TEST(Locate, MoreColumnsSettleIt) {
  EXPECT_THROW((void)locate(run_of(83, 2851, first_columns(36)), {}, ANY), ReadingRefused);
  EXPECT_EQ(locate(run_of(83, 2851, first_columns(37)), {}, ANY).book_size, 83);
  // Columns 1525-1540 of book 60 run out of what book 61 shares.
  const TapePlace longer = locate(run_of(60, 1525, first_columns(16)), {}, ANY);
  EXPECT_EQ(longer.book_size, 60);
  EXPECT_EQ(longer.first_column, 1525);
}

// Labels as a photo shows them: the tick 30 mm after the start of the first column read labelled 5385 (at
// 53.85 m), and the next one 50 mm later.
const std::vector<ScaleLabel> LABELS_5385 = {{30, 5385}, {80, 5390}};

TEST(Locate, LabelsSettleWhatTheCodesCannot) {
  struct Case {
    std::string name;
    std::vector<ColumnCodes> run;
    std::vector<ScaleLabel> labels;
    TapeHint hint;
    std::int32_t book;
    std::int64_t first;
  };
  const std::vector<Case> cases = {
      {"books 78 and 83, nothing said", SHARED_78_83, LABELS_5385, ANY, 78, 2691},
      {"books 78 and 83, the true parent named", SHARED_78_83, LABELS_5385, parent(0, 60), 78, 2691},
      {"books 78 and 83, one label a centimetre ahead (a start typed as 53.83 m)",
       SHARED_78_83,
       {{30, 5386}},
       ANY,
       78,
       2691},
      // Books 60 and 61 hold the same 30 columns, from 30.62 m of book 60 and 31.18 m of book 61.
      {"books 60 and 61, the label of a tick on a column edge",
       run_of(60, 1531, first_columns(10)),
       {{100, 3072}},
       ANY,
       60,
       1531},
      {"the new tapes' book, its labels",
       run_of(700, 150000, first_columns(3)),
       {{20, 300002}},
       ANY,
       700,
       150000},
      // At 4700 m the new tapes' book holds the same columns as book 925 at 6455.08 m, over more columns than
      // a photo shows.
      {"the new tapes' book at 4700 m, named new",
       run_of(700, 235004, first_columns(12)),
       {{20, 470010}},
       NEW,
       700,
       235004},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TapePlace place = locate(c.run, c.labels, c.hint);
    EXPECT_EQ(place.book_size, c.book);
    EXPECT_EQ(place.first_column, c.first);
    EXPECT_EQ(place.labels_agreeing, static_cast<std::int64_t>(c.labels.size()));
  }
  EXPECT_TRUE(locate(SHARED_78_83, LABELS_5385, ANY).settled_by_labels);
  EXPECT_FALSE(locate(run_of(700, 150000, first_columns(3)), {{20, 300002}}, ANY).settled_by_labels);
}

TEST(Locate, LabelsThatContradictTheCodesOrTheHintAreRefused) {
  struct Case {
    std::string name;
    std::vector<ColumnCodes> run;
    std::vector<ScaleLabel> labels;
    TapeHint hint;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"the parent end typed 7 m long", SHARED_78_83, LABELS_5385, parent(0, 67),
       "照片上的刻度是 5385 cm，母码带 0–67 m 的码本里这几列在 57.62 "
       "m：请核对母码带的终点；按刻度应为母码带终点 "
       "58.54–60.07 m 的码带的 53.82 m"},
      {"the parent end typed into a book that does not hold them", SHARED_78_83, LABELS_5385,
       parent(0, 69.07),
       "照片上的刻度是 5385 cm，母码带 0–69.07 m "
       "的码本里没有这几列：请核对母码带的终点；按刻度应为母码带终点 "
       "58.54–60.07 m 的码带的 53.82 m"},
      {"the parent's book, outside the parent", SHARED_78_83, LABELS_5385, parent(54, 60),
       "照片上的刻度是 5385 cm，这几列在 53.82 m，不在母码带 54–60 m 上：请核对母码带的起点和终点"},
      {"an old tape said to be new", SHARED_78_83, LABELS_5385, NEW,
       "照片上的刻度是 5385 cm，新码带里没有这几列：请确认这是哪种码带；按刻度应为母码带终点 58.54–60.07 m "
       "的码带的 53.82 m"},
      {"labels of neither place",
       SHARED_78_83,
       {{30, 6000}},
       ANY,
       "照片上的刻度是 6000 cm，与读出的码不符（码符合：" + PLACES_78_83 +
           "）：有码或刻度读错了。请拍得更正、更清楚一些，再试一次"},
      // Two labels read alike against the codes are no lone misread: they refuse as a single one does.
      {"two labels that agree with each other, not with the codes, beside a right one",
       SHARED_78_83,
       {{30, 5385}, {80, 4400}, {130, 4405}},
       ANY,
       "照片上的刻度是 5385 cm，与读出的码不符（码符合：" + PLACES_78_83 +
           "）：有码或刻度读错了。请拍得更正、更清楚一些，再试一次"},
      {"labels of two places the codes fit",
       SHARED_78_83,
       {{30, 5385}, {80, 5770}},
       ANY,
       "照片上的刻度是 5385 cm，与读出的码不符（码符合：" + PLACES_78_83 +
           "）：有码或刻度读错了。请拍得更正、更清楚一些，再试一次"},
      {"codes of one place, a label of another",
       run_of(700, 150000, first_columns(3)),
       {{20, 301002}},
       ANY,
       "照片上的刻度是 301002 cm，与读出的码不符（码符合：新码带或码本 700 的旧码带（母码带终点 "
       "4879.04–4893.01 m）的 3000.00 m 处）：有码或刻度读错了。请拍得更正、更清楚一些，再试一次"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_refused(c.run, c.labels, c.hint, c.message);
  }
}

// A label that agrees neither with the other labels nor with the codes is a misread: set aside, it no longer
// overrules the codes and the labels that agree with them; and said. A label the codes contradict alone
// still refuses (above).
TEST(Locate, ALoneMisreadLabelIsSetAside) {
  struct Case {
    std::string name;
    std::vector<ScaleLabel> labels;
    std::vector<ScaleLabel> witnesses;
    std::vector<ScaleLabel> set_aside;
  };
  const std::vector<Case> cases = {
      {"one misread among right ones", {{30, 5385}, {80, 5890}}, {{30, 5385}}, {{80, 5890}}},
      {"a right one among misreads of their own",
       {{30, 4400}, {80, 5390}, {130, 1870}},
       {{80, 5390}},
       {{30, 4400}, {130, 1870}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TapePlace place = locate(SHARED_78_83, c.labels, ANY);
    EXPECT_EQ(place.book_size, 78);
    EXPECT_EQ(place.first_column, 2691);
    EXPECT_TRUE(place.settled_by_labels);
    ASSERT_EQ(place.labels.size(), c.witnesses.size());
    for (std::size_t i = 0; i < c.witnesses.size(); ++i)
      EXPECT_EQ(place.labels[i].value_cm, c.witnesses[i].value_cm);
    ASSERT_EQ(place.labels_set_aside.size(), c.set_aside.size());
    for (std::size_t i = 0; i < c.set_aside.size(); ++i) {
      EXPECT_EQ(place.labels_set_aside[i].value_cm, c.set_aside[i].value_cm);
      EXPECT_EQ(place.labels_set_aside[i].tick_mm, c.set_aside[i].tick_mm);
    }
  }
}

// A stretch of columns whose codes belong elsewhere, between at least six columns on either side that agree
// on one place, is a patch laid wrong: damage there, not a refusal. Fewer agreeing columns on a side, or two
// stretches, are refused as codes of no book.
TEST(Locate, AWrongPatchBetweenSixAgreeingColumnsOnEachSideIsDamage) {
  // Columns 150000.. of the new tapes' book; the patch's from 3 m further on.
  const auto with_patch = [](int before, int patch, int after, int second_patch = 0) {
    std::vector<ColumnCodes> run;
    std::int64_t offset = 0;
    const auto take = [&](std::int64_t from, int count) {
      for (const ColumnCodes& read : run_of(700, from + offset, first_columns(count))) {
        run.push_back({offset + read.offset, read.top, read.bottom});
      }
      offset += count;
    };
    take(150000, before);
    take(150150, patch);
    take(150000, after);
    if (second_patch > 0) {
      take(150150, second_patch);
      take(150000, before);
    }
    return run;
  };
  const TapePlace place = locate(with_patch(6, 4, 7), {}, ANY);
  EXPECT_EQ(place.book_size, 700);
  EXPECT_EQ(place.first_column, 150000);
  EXPECT_EQ(place.last_column, 150016);
  const std::vector<std::int64_t> patch = {150006, 150007, 150008, 150009};
  EXPECT_EQ(place.foreign_columns, patch);
  EXPECT_EQ(place.unread_columns, patch);
  // With a torn column beside the patch, and labels that agree.
  std::vector<ColumnCodes> torn = with_patch(7, 3, 8);
  torn.erase(torn.begin() + 3);
  const TapePlace labelled = locate(torn, {{20, 300002}, {330, 300033}}, ANY);
  EXPECT_EQ(labelled.foreign_columns, (std::vector<std::int64_t>{150007, 150008, 150009}));
  EXPECT_EQ(labelled.unread_columns, (std::vector<std::int64_t>{150003, 150007, 150008, 150009}));
  EXPECT_EQ(labelled.labels.size(), 2u);

  struct Refused {
    std::string name;
    std::vector<ColumnCodes> run;
  };
  for (const Refused& c :
       {Refused{"five agreeing columns before the patch", with_patch(5, 4, 8)},
        Refused{"five after it", with_patch(8, 4, 5)}, Refused{"two patches", with_patch(6, 2, 6, 2)}}) {
    SCOPED_TRACE(c.name);
    expect_refused(c.run, {}, ANY,
                   "读出的 " + std::to_string(c.run.size()) +
                       " 列不符合任何码带的码本：照片中的码不是这里生成的码带，或有码读错了");
  }
}

// A label agrees with its tick's centimetre up to LABEL_AGREEMENT_CM either way.
TEST(Locate, ALabelAgreesWithinTwoCentimetres) {
  // Column 100 begins at 200 cm; the tick 10 mm into it stands at 201 cm.
  for (const auto& [value, agrees] : std::vector<std::pair<std::int64_t, bool>>{
           {198, false}, {199, true}, {201, true}, {203, true}, {204, false}}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(label_agrees({10, value}, 100), agrees);
  }
}

TEST(Locate, RefusesParentRangesNoTapeHas) {
  struct Case {
    double start, end;
    std::string message;
  };
  for (const Case& c :
       {Case{0, std::numeric_limits<double>::infinity(), "母码带的起点和终点必须是有限的数字"},
        Case{-1, 68, "母码带起点必须大于或等于零"}, Case{68, 68, "母码带终点必须大于母码带起点"},
        Case{0, 9970.04, "母码带终点必须小于或等于 9970.03 m（最大的码本有 999 个码）"}}) {
    SCOPED_TRACE(c.message);
    try {
      (void)locate(SHARED_78_83, {}, parent(c.start, c.end));
      ADD_FAILURE() << "accepted";
    } catch (const InvalidInput& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace tape::reading
