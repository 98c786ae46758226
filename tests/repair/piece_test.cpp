// The piece always covers the damage: the margin is a small whole number of columns, ends typed anywhere are
// refused before any arithmetic can overflow, ends that leave an unread column out are refused naming it,
// and a piece far longer than the damage is asked about.
#include "piece.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "code_folder.h"
#include "failures.h"
#include "new_tape_family.h"
#include "old_tape_family.h"
#include "paper.h"
#include "photo_repair.h"
#include "reading_refused.h"
#include "repair_text.h"
#include "tape_layouts.h"

namespace tape::repair {
namespace {

// Columns 1000-1013 of a new tape read, 1009 and 1010 not (on either side of a tick of the tape: 20.20 m);
// and an old tape near its parent's start.
reading::TapePlace new_tape_place() {
  reading::TapePlace place;
  place.families = {new_tape::family()};
  place.book_size = 700;
  place.first_column = 1000;
  place.last_column = 1013;
  place.unread_columns = {1009, 1010};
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
  for (const auto& [text, margin] :
       std::vector<std::pair<std::string, std::int64_t>>{{"0", 0}, {"2", 2}, {"007", 7}, {"50", 50}}) {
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
      EXPECT_EQ(std::string(e.what()),
                "修复片两侧多留的列数必须是 0 到 50 之间的整数，而不是 '" + text + "'");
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
      // The ends move on to where the laid tape's ticks stand (every 10 cm of a tape from 0 m).
      {"no margin", new_tape_place(), NEW, 0, {1005, 1015}},
      {"the largest margin", new_tape_place(), NEW, 50, {955, 1065}},
      // The parent starts at 5 m (column 250): the margin stops there; its ticks stand every 5 cm from there.
      {"a margin beyond the parent's start", old_tape_place(), PARENT_5_20, 50, {250, 305}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Piece piece = propose_piece(c.place, c.hint, c.margin);
    EXPECT_EQ(piece, c.piece);
    check_covers(piece, c.place);
  }
  for (const std::int64_t margin :
       {std::int64_t{-1}, std::int64_t{51}, std::numeric_limits<std::int64_t>::max(),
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
      {"the damage exactly, on to the laid tape's ticks", "20.18", "20.22", Piece{1005, 1015}, ""},
      {"to the nearest edges", "20.171", "20.229", Piece{1005, 1015}, ""},
      {"the tape's whole length", "0", "4800", Piece{0, 240000}, ""},
      {"leaving the first unread column out", "20.2", "20.4", std::nullopt,
       "修复片没有盖住读不出的列 第 1009 列（20.18–20.20 m）：修复片必须盖住所有读不出的列"},
      {"leaving both out", "20.3", "20.5", std::nullopt,
       "修复片没有盖住读不出的列 第 1009–1010 列（20.18–20.22 m）：修复片必须盖住所有读不出的列"},
      {"ends in the wrong order", "20.22", "20.18", std::nullopt, PIECE_WITHOUT_COLUMN_TEXT},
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

// A piece's ticks and labels fall where the laid tape's do: its ends move outward to column edges that carry
// a tick of the laid tape, and its first label is the laid tape's label there, however the laid tape was
// labelled (from its start as the kind labels it, or as the photos' labels show).
TEST(PieceInPhase, ItsTicksAndLabelsAreTheLaidTapes) {
  reading::TapePlace on_78;  // the stretch 15.58-15.74 m of an old tape 0-60 m, column 784 unread
  on_78.families = {old_tape::family()};
  on_78.book_size = 78;
  on_78.first_column = 779;
  on_78.last_column = 787;
  on_78.unread_columns = {784};
  reading::TapePlace labelled = on_78;  // its labels 1 cm ahead of their ticks, at 15.61 m, 15.66 m, ...
  labelled.labels = {{30, 1562}};
  struct Case {
    std::string name;
    reading::TapePlace place;
    TapeHint hint;
    Piece piece;  // proposed with a margin of 5
    std::int64_t first_label_cm;
  };
  const std::vector<Case> cases = {
      {"a tape from 0 m: ticks every 5 cm from 0",
       on_78,
       testing_support::parent_tape(0, 60),
       {775, 790},
       1550},
      // Its first tick stands on the edge at 0.02 m and reads 3: ticks at 0.02 m, 0.07 m, ... a centimetre
      // ahead.
      {"a parent from 0.03 m", on_78, testing_support::parent_tape(0.03, 60), {776, 791}, 1553},
      {"the labels read: ticks at 15.61 m, 15.66 m, ... one centimetre ahead",
       labelled,
       testing_support::parent_tape(0, 60),
       {778, 793},
       1557},
      {"a parent that starts inside the margin",
       on_78,
       testing_support::parent_tape(15.6, 60),
       {780, 790},
       1560},
  };
  const testing_support::TempFolder folder("piece_in_phase");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Piece piece = propose_piece(c.place, c.hint, 5);
    EXPECT_EQ(piece, c.piece);
    const PieceMaking made =
        piece_job(piece, c.place, c.hint, folder.path(), testing_support::shared_code_pages());
    const GenerationPlan plan = made.kind->documents(made.job);
    ASSERT_EQ(plan.documents.size(), 1u);
    EXPECT_EQ(plan.documents[0].layout.length, piece.end_column - piece.first_column);
    EXPECT_EQ(plan.documents[0].layout.first_label_cm, c.first_label_cm);
  }
}

TEST(LongPiece, IsMeasuredFromTheDamage) {
  const reading::TapePlace place = new_tape_place();
  EXPECT_EQ(columns_beyond_damage({1009, 1011}, place), 0);
  EXPECT_EQ(columns_beyond_damage({989, 1011}, place), 20);
  EXPECT_EQ(columns_beyond_damage({1009, 1032}, place), 21);
  EXPECT_EQ(long_piece_question({1009, 1032}, place),
            "修复片第 1009 列至第 1031 列（20.18–20.64 m，23 列）在损坏处（第 1009–1010 列（20.18–20.22 "
            "m））之外多出 "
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
    (void)make_piece(survey, NEW, {1010, 1015}, print::parse_paper("a4"), folders);
    ADD_FAILURE() << "made";
  } catch (const InvalidInput& e) {
    EXPECT_EQ(std::string(e.what()), uncovered_text({1009}));
  }
  EXPECT_FALSE(std::filesystem::exists(folders.output_folder));
}

}  // namespace
}  // namespace tape::repair
