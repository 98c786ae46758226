// What a repair says of what photos were placed with, of the tape, and where to cut the laid tape.
#include "repair_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tape::repair {
namespace {

reading::TapePlace new_tape_place() {
  reading::TapePlace place;
  place.new_tape = true;
  place.book_size = 700;
  return place;
}

reading::TapePlace old_tape_place() {
  reading::TapePlace place;
  place.book_size = 46;
  place.parent_end_min = 19.82;
  place.parent_end_max = 20.71;
  return place;
}

TEST(RepairText, SaysWhatPhotosArePlacedWithAndTheTape) {
  EXPECT_EQ(hint_text(reading::TapeHint::new_tape()), "按新码带（码本 700）");
  EXPECT_EQ(hint_text(reading::TapeHint::parent(0, 60)), "按母码带 0–60 m");
  EXPECT_EQ(hint_text(reading::TapeHint::parent(12.35, 60.5)), "按母码带 12.35–60.5 m");
  EXPECT_EQ(hint_text(reading::TapeHint::any()), "未给出母码带：在所有码本中查找");

  EXPECT_EQ(tape_text(new_tape_place(), reading::TapeHint::new_tape()), "新码带（码本 700）");
  // With the parent range typed, the tape is named by it, not by the ends its book allows.
  EXPECT_EQ(tape_text(old_tape_place(), reading::TapeHint::parent(0, 20)),
            "旧码带（母码带 0–20 m，码本 46）");
  EXPECT_EQ(tape_text(old_tape_place(), reading::TapeHint::any()),
            "旧码带（码本 46，母码带终点在 19.82–20.71 m 之间）");
}

TEST(RepairText, SaysWhereToCutTheLaidTapeForThePieceToDropIn) {
  const std::string same_labels = "，换上修复片，切边对齐\n修复片的刻度标签与原码带这一段的相同（";
  const struct {
    const char* name;
    reading::TapePlace place;
    reading::TapeHint hint;
    Piece piece;
    std::string said;
  } cases[] = {
      {"inside the tape",
       new_tape_place(),
       reading::TapeHint::new_tape(),
       {235007, 235013},
       "剪开原码带: 4700.14 m 处（4700.12 m 与 4700.14 m 两列之间的空隙中间）和 4700.26 m 处（4700.24 m 与 "
       "4700.26 m 两列之间的空隙中间），取下其间的 6 列" +
           same_labels + "4700.14–4700.26 m）"},
      {"at the parent's start",
       old_tape_place(),
       reading::TapeHint::parent(0, 20),
       {0, 4},
       "剪开原码带: 0.08 m 处（0.06 m 与 0.08 m 两列之间的空隙中间），取下码带起点到此处的 4 列" +
           same_labels + "0.00–0.08 m）"},
      {"at a sub-tape's parent's end",
       old_tape_place(),
       reading::TapeHint::parent(5, 20),
       {996, 1000},
       "剪开原码带: 19.92 m 处（19.90 m 与 19.92 m 两列之间的空隙中间），取下此处到码带终点的 4 列" +
           same_labels + "19.92–20.00 m）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cut_text(c.piece, c.place, c.hint), c.said);
  }
}

}  // namespace
}  // namespace tape::repair
