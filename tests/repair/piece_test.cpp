// The piece always covers the damage: the margin is a small whole number of columns, ends typed anywhere are
// refused before any arithmetic can overflow, ends that leave an unread column out are refused naming it,
// and a piece far longer than the damage is asked about.
#include "piece.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "failures.h"
#include "new_tape_family.h"
#include "old_tape_family.h"
#include "reading_refused.h"
#include "repair_text.h"
#include "code_folder.h"
#include "paper.h"
#include "photo_repair.h"
#include "tape_layouts.h"

namespace tape::repair {
namespace {

// Columns 1000-1013 of a new tape read, 1005 and 1006 not; and an old tape near its parent's start.
reading::TapePlace new_tape_place() {
  reading::TapePlace place;
  place.families = {new_tape::family()};
  place.book_size = 700;
  place.first_column = 1000;
  place.last_column = 1013;
  place.unread_columns = {1005, 1006};
  return place;
}

reading::TapePlace old_tape_place() {
  reading::TapePlace place;
  place.families = {old_tape::family()};
  place.book_size = 46;
  place.first_column = 251;
  place.last_column = 262;
  place.unread_columns = {252, 253};
  return place;
}

const TapeHint NEW = testing_support::new_tape();
const TapeHint PARENT_5_20 = testing_support::parent_tape(5, 20);

TEST(Margin, IsAWholeNumberOfColumnsFromZeroToFifty) {
  for (const auto& [text, margin] : std::vector<std::pair<std::string, std::int64_t>>{
           {"0", 0}, {"2", 2}, {"007", 7}, {"50", 50}}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parse_margin(text), margin);
  }
  for (const std::string text : {"51", "-1", "", " 2", "+2", "2.0", "1e1", "0x10", "9223372036854775807",
                                 "18446744073709551615", "99999999999999999999", "２"}) {
    SCOPED_TRACE(text);
    try {
      (void)parse_margin(text);
      ADD_FAILURE() << "accepted";
    } catch (const InvalidInput& e) {
      EXPECT_EQ(std::string(e.what()), "修复片两侧多留的列数必须是 0 到 50 之间的整数，而不是 '" + text + "'");
    }
  }
}

TEST(ProposedPiece, CoversTheDamageAndItsMarginWithinTheTape) {
  struct Case {
    std::string name;
    reading::TapePlace place;
    TapeHint hint;
    std::int64_t margin;
    Piece piece;
  };
  const std::vector<Case> cases = {
      {"no margin", new_tape_place(), NEW, 0, {1005, 1007}},
      {"the largest margin", new_tape_place(), NEW, 50, {955, 1057}},
      // The parent starts at 5 m (column 250): the margin stops there.
      {"a margin beyond the parent's start", old_tape_place(), PARENT_5_20, 50, {250, 304}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Piece piece = propose_piece(c.place, c.hint, c.margin);
    EXPECT_EQ(piece, c.piece);
    check_covers(piece, c.place);
  }
  for (const std::int64_t margin : {std::int64_t{-1}, std::int64_t{51}, std::numeric_limits<std::int64_t>::max(),
                                    std::numeric_limits<std::int64_t>::min()}) {
    SCOPED_TRACE(margin);
    EXPECT_THROW((void)propose_piece(new_tape_place(), NEW, margin), InvalidInput);
  }
  reading::TapePlace whole = new_tape_place();
  whole.unread_columns.clear();
  EXPECT_THROW((void)propose_piece(whole, NEW), reading::ReadingRefused);
}

TEST(EditedEnds, MoveToColumnEdgesOrAreRefusedWithTheReason) {
  struct Case {
    std::string name;
    std::string start, end;
    std::optional<Piece> piece;
    std::string refusal;
  };
  const std::string outside = "修复片必须在码带 0.00~4800.00 m 范围内";
  const std::vector<Case> cases = {
      {"the damage exactly", "20.1", "20.14", Piece{1005, 1007}, ""},
      {"to the nearest edges", "20.091", "20.149", Piece{1005, 1007}, ""},
      {"the tape's whole length", "0", "4800", Piece{0, 240000}, ""},
      {"leaving the first unread column out", "20.12", "20.2", std::nullopt,
       "修复片没有盖住读不出的列 第 1005 列（20.10–20.12 m）：修复片必须盖住所有读不出的列"},
      {"leaving both out", "20.16", "20.4", std::nullopt,
       "修复片没有盖住读不出的列 第 1005–1006 列（20.10–20.14 m）：修复片必须盖住所有读不出的列"},
      {"ends in the wrong order", "20.14", "20.1", std::nullopt, PIECE_WITHOUT_COLUMN_TEXT},
      {"one end beyond the tape", "20", "4800.02", std::nullopt, outside},
      {"ends far beyond any column", "-1e300", "1e300", std::nullopt, outside},
      {"ends beyond 64-bit columns", "20", "9223372036854775807", std::nullopt, outside},
      {"not finite", "20", "inf", std::nullopt, PIECE_NOT_FINITE_TEXT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      const Piece piece = piece_between(c.start, c.end, new_tape_place(), NEW);
      EXPECT_EQ(std::optional<Piece>(piece), c.piece);
    } catch (const InvalidInput& e) {
      EXPECT_FALSE(c.piece.has_value());
      EXPECT_EQ(std::string(e.what()), c.refusal);
    }
  }
  // An old tape's piece stays inside its parent.
  EXPECT_THROW((void)piece_between("4.9", "5.1", old_tape_place(), PARENT_5_20), InvalidInput);
  EXPECT_EQ(piece_between("5", "5.1", old_tape_place(), PARENT_5_20), (Piece{250, 255}));
}

TEST(LongPiece, IsMeasuredFromTheDamage) {
  const reading::TapePlace place = new_tape_place();
  EXPECT_EQ(columns_beyond_damage({1005, 1007}, place), 0);
  EXPECT_EQ(columns_beyond_damage({985, 1007}, place), 20);
  EXPECT_EQ(columns_beyond_damage({1005, 1028}, place), 21);
  EXPECT_EQ(long_piece_question({1005, 1028}, place),
            "修复片第 1005 列至第 1027 列（20.10–20.56 m，23 列）在损坏处（第 1005–1006 列（20.10–20.14 m））之外多出 "
            "21 列，比需要的长得多。仍要生成这个修复片吗？");
}

// make_piece is the one road to a piece's files: a piece that leaves the damage out is refused there before
// anything is written, whoever built it.
TEST(MakePiece, RefusesAPieceThatLeavesTheDamageOutAndWritesNothing) {
  const testing_support::TempFolder folder("make_piece_uncovered");
  Survey survey;
  survey.place = new_tape_place();
  AppFolders folders;
  folders.code_folder = folder.path();
  folders.output_folder = folder.path() / "out";
  try {
    (void)make_piece(survey, NEW, {1006, 1010}, print::parse_paper("a4"), folders);
    ADD_FAILURE() << "made";
  } catch (const InvalidInput& e) {
    EXPECT_EQ(std::string(e.what()), uncovered_text({1005}));
  }
  EXPECT_FALSE(std::filesystem::exists(folders.output_folder));
}

}  // namespace
}  // namespace tape::repair
