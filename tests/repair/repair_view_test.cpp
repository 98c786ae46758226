// What a window shows of a repair before the piece is made: photos read (also when they cannot be placed),
// what is said of them, the marks drawn over them where the photo shows those columns, and the hint of the
// old-tape window's parent entries.
#include "repair_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "code_folder.h"
#include "failures.h"
#include "new_tape_family.h"
#include "old_tape_family.h"
#include "tape_arithmetic.h"
#include "tape_kinds.h"
#include "tape_layouts.h"
#include "tape_photos.h"

namespace tape::repair {
namespace {

using kinds::every_tape_family;

namespace fs = std::filesystem;
using testing_support::TempFolder;

constexpr std::int64_t FIRST = 100004;  // 2000.08 m of the new tapes' book
constexpr std::int64_t COUNT = 14;

struct Shot {
  test_photos::DrawnTape tape;
  test_photos::Photo photo;
  fs::path path;
};

// Columns first .. first + COUNT - 1 of `book` (by default FIRST of the new tapes' book), those at `torn`
// smudged, at a slant.
Shot shoot(const fs::path& folder, const std::string& name, const std::vector<int>& torn,
           std::int32_t book = 700, std::int64_t first = FIRST) {
  Shot shot;
  shot.tape = test_photos::draw_tape(code_rows_slice(book, first, COUNT), 7);
  for (const int column : torn) test_photos::tear(shot.tape, column, test_photos::Tear::smudge, 3);
  test_photos::Camera camera;
  camera.degrees = 12;
  camera.keystone = 0.15;
  camera.jpeg_quality = 80;
  shot.photo = test_photos::photograph(shot.tape, camera);
  shot.path = folder / name;
  cv::imwrite(shot.path.string(), shot.photo.image);
  return shot;
}

// How far, in millimetres of tape, the outline's corners stand from those of the span of columns
// [first, last] of the stretch (from halfway up the gap above the top markers to halfway below the bottom
// ones).
double worst_miss(const test_photos::Photo& photo, std::int64_t first, std::int64_t last,
                  const reading::ColumnOutline& outline, double top = 2.5, double bottom = 42.5) {
  const cv::Matx33d to_tape = photo.tape_to_image.inv();
  const double start = 20.0 * static_cast<double>(first);
  const double end = 20.0 * static_cast<double>(last + 1);
  const double expected[4][2] = {{start, top}, {end, top}, {end, bottom}, {start, bottom}};
  double worst = 0;
  for (int k = 0; k < 4; ++k) {
    const cv::Vec3d q = to_tape * cv::Vec3d(outline[k].x, outline[k].y, 1);
    worst = std::max(worst, std::hypot(q[0] / q[2] - expected[k][0], q[1] / q[2] - expected[k][1]));
  }
  return worst;
}

TEST(RepairView, MarksStandOnTheColumnsReadTheDamageAndThePiece) {
  const TempFolder folder("repair_view_marks");
  const Shot shot = shoot(folder.path(), "torn.jpg", {5, 6});
  const PhotoLook look = look_at_photos({shot.path}, testing_support::new_tape());
  ASSERT_TRUE(look.survey.has_value());
  const LookSaid said = describe_look(look, testing_support::new_tape(), *new_tape::family());
  ASSERT_TRUE(said.piece.has_value()) << said.text;

  const PhotoMarks placed = photo_marks(look, 0, said.piece);
  ASSERT_EQ(placed.read.size(), static_cast<std::size_t>(COUNT - 2));
  const std::vector<reading::ColumnRead>& columns = look.photos[0].read->columns;
  for (std::size_t i = 0; i < placed.read.size(); ++i) {
    const std::int64_t column = columns[i].codes.offset;  // the photo's first column read is FIRST
    EXPECT_EQ(placed.read[i].label, column_edge_text(FIRST + column)) << i;
    EXPECT_LT(worst_miss(shot.photo, column, column, placed.read[i].outline), 1.0) << i;
  }
  ASSERT_EQ(placed.unread.size(), 2u);
  EXPECT_LT(worst_miss(shot.photo, 5, 5, placed.unread[0]), 1.0);
  EXPECT_LT(worst_miss(shot.photo, 6, 6, placed.unread[1]), 1.0);
  ASSERT_TRUE(placed.piece.has_value());
  // The piece across the tape's whole height inside its frame (44.79 mm).
  EXPECT_LT(worst_miss(shot.photo, said.piece->first_column - FIRST, said.piece->end_column - 1 - FIRST,
                       *placed.piece, 0, 44.79),
            1.0);
  EXPECT_TRUE(placed.markers.empty());
  EXPECT_FALSE(photo_marks(look, 0, std::nullopt).piece.has_value());

  // Set aside (a parent that does not hold it), the same columns and damage, without metres or piece.
  const PhotoLook refused = look_at_photos({shot.path}, testing_support::parent_tape(0, 20));
  ASSERT_FALSE(refused.survey.has_value());
  const PhotoMarks unplaced = photo_marks(refused, 0, said.piece);
  ASSERT_EQ(unplaced.read.size(), placed.read.size());
  for (const MarkedColumn& column : unplaced.read) EXPECT_EQ(column.label, "");
  ASSERT_EQ(unplaced.unread.size(), 2u);
  EXPECT_LT(worst_miss(shot.photo, 5, 5, unplaced.unread[0]), 1.0);
  EXPECT_FALSE(unplaced.piece.has_value());
}

// A photo that shows markers but no strip that could be read (here one column's top marker alone) still
// shows what was found.
TEST(RepairView, APhotoThatCannotBeReadShowsTheMarkersFound) {
  const TempFolder folder("repair_view_markers");
  test_photos::DrawnTape tape = test_photos::draw_tape(code_rows_slice(700, FIRST, 1), 7);
  test_photos::tear(tape, 0, test_photos::Tear::white, 1, test_photos::TearPart::bottom);
  const test_photos::Photo photo =
      test_photos::photograph(tape, test_photos::camera(20, 0.1, false, 0.5, 2, 0, 0, 2));
  const fs::path path = folder.path() / "lone.png";
  cv::imwrite(path.string(), photo.image);
  const PhotoLook look = look_at_photos({path}, testing_support::any_tape());
  ASSERT_FALSE(look.survey.has_value());
  EXPECT_NE(describe_look(look, testing_support::any_tape(), *old_tape::family())
                .text.find("没有一列的上下两个码都能读出"),
            std::string::npos);
  const PhotoMarks marks = photo_marks(look, 0, std::nullopt);
  ASSERT_EQ(marks.markers.size(), 1u);
  EXPECT_TRUE(marks.read.empty());
  // The marker's corners where the photo shows the top marker: 2.5-17.5 mm along, 5-20 mm across.
  const cv::Matx33d to_tape = photo.tape_to_image.inv();
  const double expected[4][2] = {{2.5, 5}, {17.5, 5}, {17.5, 20}, {2.5, 20}};
  for (int k = 0; k < 4; ++k) {
    const cv::Vec3d q = to_tape * cv::Vec3d(marks.markers[0][k].x, marks.markers[0][k].y, 1);
    EXPECT_LT(std::hypot(q[0] / q[2] - expected[k][0], q[1] / q[2] - expected[k][1]), 1.0) << k;
  }
}

// Each outcome a page shows: a piece over the damage; nothing to repair; photos of a tape another program
// makes (each page makes pieces of its own kind only); photos that cannot be read or placed set aside while
// the others answer; and none that can be read.
TEST(RepairView, EachOutcomeIsSaidAndPhotosThatCannotBeUsedAreSetAside) {
  const TempFolder folder("repair_view_look");
  const fs::path torn = shoot(folder.path(), "torn.jpg", {5, 6}).path;
  const fs::path whole = shoot(folder.path(), "whole.jpg", {}).path;
  const fs::path old_torn = shoot(folder.path(), "old torn.jpg", {5}, 46, 300).path;
  const fs::path blank = folder.path() / "blank.png";
  cv::imwrite(blank.string(), cv::Mat(200, 400, CV_8UC1, cv::Scalar(255)));
  const fs::path text = folder.path() / "notes.jpg";
  std::ofstream(text) << "not a photo";
  // Book 700 makes new tapes and the old tapes of parents ending 4879.04-4893.01 m: at 2000 m, both.
  const std::string both =
      "码带: 新码带（码本 700），或旧码带（码本 700，母码带终点在 4879.04–4893.01 m 之间）\n";
  const std::string columns =
      "读出的列: 第 100004–100008 列（2000.08–2000.18 m）、第 100011–100017 列（2000.22–2000.36 m）\n"
      "读不出的列: 第 100009–100010 列（2000.18–2000.22 m）\n照片上的刻度: 没有读出（";
  const TapeFamily& new_kind = *new_tape::family();
  const TapeFamily& old_kind = *old_tape::family();
  struct Case {
    std::string name;
    std::vector<fs::path> photos;
    TapeHint hint;
    const TapeFamily* page;
    bool placed;
    std::vector<bool> decoded;
    std::vector<bool> read;
    LookOutcome outcome;
    std::string starts;  // what the text starts with
    std::string says;    // and holds
  };
  const std::vector<Case> cases = {
      {"a torn photo on the new-tape page",
       {torn},
       testing_support::new_tape(),
       &new_kind,
       true,
       {true},
       {true},
       LookOutcome::piece,
       "码带: 新码带（码本 700）\n" + columns,
       ""},
      {"a torn photo on the old-tape page without a parent range: old tapes of book 700 hold it too",
       {torn},
       testing_support::any_tape(),
       &old_kind,
       true,
       {true},
       {true},
       LookOutcome::piece,
       both + columns,
       ""},
      {"a photo without damage",
       {whole},
       testing_support::new_tape(),
       &new_kind,
       true,
       {true},
       {true},
       LookOutcome::nothing_to_repair,
       "码带: 新码带（码本 700）\n读出的列: 第 100004–100017 列（2000.08–2000.36 m）\n读不出的列: 无\n",
       "\n没有需要修复的列"},
      {"an old tape's photo, its parent range given",
       {old_torn},
       testing_support::parent_tape(0, 20),
       &old_kind,
       true,
       {true},
       {true},
       LookOutcome::piece,
       "码带: 旧码带（母码带 0–20 m，码本 46）\n",
       "读不出的列: 第 305 列（6.10–6.12 m）"},
      {"an old tape's photo, no parent range given",
       {old_torn},
       testing_support::any_tape(),
       &old_kind,
       true,
       {true},
       {true},
       LookOutcome::piece,
       "码带: 旧码带（码本 46，母码带终点在 ",
       " m 之间）\n"},
      {"an old tape's photo on the new-tape page",
       {old_torn},
       testing_support::new_tape(),
       &new_kind,
       false,
       {true},
       {true},
       LookOutcome::other_kind,
       "照片上是旧码带（码本 46，母码带终点在 ",
       " m 之间）：旧码带的修复片请用旧码带生成器（Brindlex_back）的“照片修复”制作"},
      {"a blank photo and a file that is no photo beside a good one",
       {blank, torn, text},
       testing_support::new_tape(),
       &new_kind,
       true,
       {true, true, false},
       {false, true, false},
       LookOutcome::piece,
       "码带: 新码带（码本 700）\n",
       "\n未用的照片: 照片 " + blank.string() +
           ": 照片中没有找到码带上的码：请让码带清楚、完整地出现在照片中\n"
           "未用的照片: 无法读取图片 " +
           text.string() + ": 不是可识别的图片文件"},
      {"no photo that can be read",
       {text, blank},
       testing_support::new_tape(),
       &new_kind,
       false,
       {false, true},
       {false, false},
       LookOutcome::refused,
       "照片定位失败: 无法读取图片 " + text.string(),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PhotoLook look = look_at_photos(c.photos, c.hint);
    EXPECT_EQ(look.survey.has_value(), c.placed);
    EXPECT_EQ(look.failure == nullptr, c.placed);
    ASSERT_EQ(look.photos.size(), c.photos.size());
    for (std::size_t i = 0; i < c.photos.size(); ++i) {
      EXPECT_EQ(look.photos[i].path, c.photos[i]);
      EXPECT_EQ(!look.photos[i].image.empty(), c.decoded[i]) << i;
      EXPECT_EQ(look.photos[i].read.has_value(), c.read[i]) << i;
    }
    const LookSaid said = describe_look(look, c.hint, *c.page);
    EXPECT_EQ(said.outcome, c.outcome);
    EXPECT_EQ(said.piece.has_value(), c.outcome == LookOutcome::piece);
    EXPECT_EQ(said.text.rfind(c.starts, 0), 0u) << said.text;
    EXPECT_NE(said.text.find(c.says), std::string::npos) << said.text;
  }
  std::stop_source stopped;
  stopped.request_stop();
  EXPECT_THROW((void)look_at_photos({torn}, testing_support::any_tape(), stopped.get_token()),
               GenerationStopped);
}

TEST(RepairView, TheOldTapeWindowsParentEntriesGiveTheHint) {
  const struct {
    const char* start;
    const char* end;
    std::optional<WholeTape> parent;
  } given[] = {
      {"", "", std::nullopt},
      {"0", "20", WholeTape{0, 20}},
      {"5.5", "66.44", WholeTape{5.5, 66.44}},
  };
  for (const auto& c : given) {
    SCOPED_TRACE(std::string(c.start) + " / " + c.end);
    const TapeHint hint = old_tape::parent_entries_hint(c.start, c.end, every_tape_family());
    EXPECT_EQ(hint.families, every_tape_family());
    EXPECT_EQ(hint.named, c.parent ? old_tape::family() : nullptr);
    ASSERT_EQ(hint.tape.has_value(), c.parent.has_value());
    if (c.parent) {
      EXPECT_EQ(hint.tape->start, c.parent->start);
      EXPECT_EQ(hint.tape->end, c.parent->end);
    }
  }
  const struct {
    const char* start;
    const char* end;
    const char* message;
  } refused[] = {
      {"0", "", "请填写母码带终点，或把起点和终点都留空（在所有码本中查找）"},
      {"", "20", "请填写母码带起点，或把起点和终点都留空（在所有码本中查找）"},
      {"20", "5", "码带终点必须大于码带起点"},
      {"0", "abc", "不是有效的数字: 'abc'"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(std::string(c.start) + " / " + c.end);
    try {
      (void)old_tape::parent_entries_hint(c.start, c.end, every_tape_family());
      ADD_FAILURE() << "accepted";
    } catch (const InvalidInput& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace tape::repair
