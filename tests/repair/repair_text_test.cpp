// What a repair says of what photos were placed with, of the tape, and where to cut the laid tape.
#include "repair_text.h"

#include <gtest/gtest.h>

#include <string>

#include "new_tape_family.h"
#include "old_tape_family.h"
#include "tape_kinds.h"

namespace tape::repair {
namespace {

using kinds::every_tape_family;

// Only the families and the book are set; the other fields keep their defaults.
reading::TapePlace new_tape_place() {
  reading::TapePlace place;
  place.families = {new_tape::family()};
  place.book_size = 700;
  return place;
}

reading::TapePlace old_tape_place() {
  reading::TapePlace place;
  place.families = {old_tape::family()};
  place.book_size = 46;
  return place;
}

TapeHint new_tapes() { return TapeHint::of_kind(every_tape_family(), new_tape::family()); }
// Both ends are in metres along the parent tape.
TapeHint parent(double start, double end) {
  return TapeHint::whole(every_tape_family(), old_tape::family(), {start, end});
}
TapeHint anything() { return TapeHint::any(every_tape_family()); }

TEST(RepairText, SaysWhatPhotosArePlacedWithAndTheTape) {
  EXPECT_EQ(hint_text(new_tapes()), "按新码带（码本 700）");
  EXPECT_EQ(hint_text(parent(0, 60)), "按母码带 0–60 m");
  // Range ends print without trailing zeros, so 60.5 is not padded to 60.50, unlike the cut
  // positions in the next test.
  EXPECT_EQ(hint_text(parent(12.35, 60.5)), "按母码带 12.35–60.5 m");
  EXPECT_EQ(hint_text(anything()), "未给出母码带：在所有码本中查找");

  EXPECT_EQ(tape_text(new_tape_place(), new_tapes()), "新码带（码本 700）");
  // With the parent range typed, the tape is named by it, not by the ends its book allows.
  EXPECT_EQ(tape_text(old_tape_place(), parent(0, 20)), "旧码带（母码带 0–20 m，码本 46）");
  EXPECT_EQ(tape_text(old_tape_place(), anything()), "旧码带（码本 46，母码带终点在 19.82–20.71 m 之间）");
  // A place both kinds make names each.
  reading::TapePlace both = new_tape_place();
  // Only the family is added and book_size stays 700, so the old tape is named with the parent
  // ends book 700 allows, not those of book 46.
  both.families.push_back(old_tape::family());
  EXPECT_EQ(tape_text(both, anything()),
            "新码带（码本 700），或旧码带（码本 700，母码带终点在 4879.04–4893.01 m 之间）");
  EXPECT_EQ(other_kind_text(old_tape_place()),
            "照片上是旧码带（码本 46，母码带终点在 19.82–20.71 m 之间）：旧码带的修复片请用旧码带生成器"
            "（Brindlex_back）的“照片修复”制作");
}

// A piece is a half-open span of 0.02 m columns: {235005, 235015} runs from 235005 × 0.02 =
// 4700.10 m to 4700.30 m, so 10 columns come out. Columns count from the parent's zero even when
// the tape starts later: under parent(5, 20), column 995 is at 19.90 m. A piece edge that is also
// the tape's own end needs no cut, so the last two cases name one cut instead of two.
TEST(RepairText, SaysWhereToCutTheLaidTapeForThePieceToDropIn) {
  // Stops inside an open bracket; each case appends its own metre range and the closing bracket.
  const std::string same_labels = "，换上修复片，切边对齐\n修复片的刻度标签与原码带这一段的相同（";
  const struct {
    const char* name;
    reading::TapePlace place;
    TapeHint hint;
    Piece piece;
    std::string said;
  } cases[] = {
      {"inside the tape",
       new_tape_place(),
       new_tapes(),
       {235005, 235015},
       "剪开原码带: 4700.10 m 处（4700.08 m 与 4700.10 m 两列之间的空隙中间）和 4700.30 m 处（4700.28 m 与 "
       "4700.30 m 两列之间的空隙中间），取下其间的 10 列" +
           same_labels + "4700.10–4700.30 m）"},
      {"at the parent's start",
       old_tape_place(),
       parent(0, 20),
       {0, 5},
       "剪开原码带: 0.10 m 处（0.08 m 与 0.10 m 两列之间的空隙中间），取下码带起点到此处的 5 列" +
           same_labels + "0.00–0.10 m）"},
      {"at a sub-tape's parent's end",
       old_tape_place(),
       parent(5, 20),
       {995, 1000},
       "剪开原码带: 19.90 m 处（19.88 m 与 19.90 m 两列之间的空隙中间），取下此处到码带终点的 5 列" +
           same_labels + "19.90–20.00 m）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cut_text(c.piece, c.place, c.hint), c.said);
  }
}

}  // namespace
}  // namespace tape::repair

namespace tape::repair {
namespace {

// A wrong patch is said among the damage, in columns and metres as the damage is; a label set aside is said
// after those that witnessed.
TEST(RepairText, SaysAWrongPatchAndALabelSetAside) {
  reading::TapePlace place;
  place.families = {new_tape::family()};
  place.book_size = 700;
  place.first_column = 100000;
  place.last_column = 100016;
  place.unread_columns = {100003, 100008, 100009, 100010, 100011};
  place.foreign_columns = {100008, 100009, 100010, 100011};
  place.labels = {{30, 200003}};
  place.labels_set_aside = {{230, 4400}};
  place.labels_agreeing = 1;
  EXPECT_EQ(place_text(place, anything()),
            "码带: 新码带（码本 700）\n"
            "读出的列: 第 100000–100002 列（2000.00–2000.06 m）、第 100004–100007 列（2000.08–2000.16 m）、"
            "第 100012–100016 列（2000.24–2000.34 m）\n"
            "读不出的列: 第 100003 列（2000.06–2000.08 m）、第 100008–100011 列（2000.16–2000.24 m）\n"
            "第 100008–100011 列（2000.16–2000.24 m）的码不属于这条码带（贴错的修复片？）");
  Survey survey;
  survey.place = place;
  EXPECT_EQ(labels_text(survey), "照片上的刻度: 200003 cm，与码的位置一致；刻度 4400 与其余刻度不符，未采用");
}

}  // namespace
}  // namespace tape::repair
