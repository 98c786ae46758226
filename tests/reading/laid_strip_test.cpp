// Reading photos of tape as it lies on site: laid round curves and through bends by hand, over a hump of the
// floor, seen through a phone's barrel distortion and from standing height at a slant. A sweep of each
// effect up to the limits the reader is built for: every photo placed, every torn column unread, every column
// read outlined where the photo shows it; and a wrong patch in a photo answered as damage.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "floor_photos.h"
#include "new_tape_family.h"
#include "old_tape_family.h"
#include "photo_reading.h"
#include "reading_refused.h"
#include "tape_arithmetic.h"
#include "tape_location.h"

namespace tape::reading {
namespace {

using test_photos::Lay;
using test_photos::PhoneCamera;

const TapeHint ANY = TapeHint::any({new_tape::family(), old_tape::family()});
constexpr std::int64_t FIRST = 100000;  // the stretches start at 2000 m of a new tape
// Photo pixels per millimetre below which a marker (15 mm) is too small to be sure to be found: a column
// there may be read or not.
constexpr double SMALL_PX_PER_MM = 2;

struct Case {
  std::string name;
  std::int64_t columns;
  double px_per_mm;  // of the drawing
  std::int64_t torn_at, torn;
  Lay lay;
  PhoneCamera camera;
};

PhoneCamera phone(double k1, double tilt, double facing) {
  PhoneCamera camera;
  camera.k1 = k1;
  camera.tilt_degrees = tilt;
  camera.facing_degrees = facing;
  camera.blur = 0.8;
  camera.noise = 3;
  camera.uneven_light = 0.2;
  camera.jpeg_quality = 85;
  return camera;
}

Lay curve(double radius_m) {
  Lay lay;
  lay.curve_radius_mm = 1000 * radius_m;
  return lay;
}

Lay bend(double radius_m) {
  Lay lay;
  lay.bend_radius_mm = 1000 * radius_m;
  return lay;
}

Lay hump(double height_mm) {
  Lay lay;
  lay.hump_height_mm = height_mm;
  lay.hump_length_mm = 80;
  lay.hump_at = 0.3;
  return lay;
}

PhoneCamera off_centre(PhoneCamera camera, double across_mm) {
  camera.aim_across_mm = across_mm;
  return camera;
}

PhoneCamera standing(PhoneCamera camera, cv::Size size, double focal_px) {
  camera.height_mm = 1500;
  camera.size = size;
  camera.focal_px = focal_px;
  return camera;
}

void read_and_check(const Case& c) {
  test_photos::DrawnTape tape = test_photos::draw_tape(code_rows_slice(700, FIRST, c.columns), c.px_per_mm);
  for (std::int64_t column = c.torn_at; column < c.torn_at + c.torn; ++column) {
    test_photos::tear(tape, column, test_photos::Tear::smudge, static_cast<std::uint64_t>(column));
  }
  const test_photos::FloorPhoto photo = test_photos::photograph_laid(tape, c.lay, c.camera);
  try {
    const PhotoRead read = read_photo(photo.image);
    const TapePlace place = locate(column_codes(read), scale_labels(read), ANY);
    EXPECT_EQ(place.book_size, 700);
    const std::int64_t first = place.first_column - FIRST;
    EXPECT_GE(first, 0);
    EXPECT_LE(place.last_column - FIRST, c.columns - 1);
    for (std::int64_t column = c.torn_at; column < c.torn_at + c.torn; ++column) {
      EXPECT_TRUE(std::ranges::count(place.unread_columns, FIRST + column)) << "torn column " << column;
    }
    // Columns unread that were not torn: only where the photo shows markers too small to be sure of.
    for (const std::int64_t unread : place.unread_columns) {
      const std::int64_t column = unread - FIRST;
      if (column >= c.torn_at && column < c.torn_at + c.torn) continue;
      EXPECT_LT(photo.px_per_mm(20.0 * static_cast<double>(column) + 10, 22), SMALL_PX_PER_MM)
          << "column " << column << " unread";
    }
    // Every column between the first and the last read outlined within a millimetre of where it stands.
    double worst = 0;
    std::int64_t worst_column = 0;
    for (std::int64_t offset = 0; offset <= read.columns.back().codes.offset; ++offset) {
      const ColumnOutline outline = column_outline(read, offset);
      const double u0 = 20.0 * static_cast<double>(first + offset);
      const double expected[4][2] = {{u0, 2.5}, {u0 + 20, 2.5}, {u0 + 20, 42.5}, {u0, 42.5}};
      for (std::size_t k = 0; k < 4; ++k) {
        const std::optional<cv::Point2d> truth = photo.tape_point(expected[k][0], expected[k][1]);
        ASSERT_TRUE(truth.has_value());
        const double miss = std::hypot(outline[k].x - truth->x, outline[k].y - truth->y) /
                            photo.px_per_mm(expected[k][0], expected[k][1]);
        if (miss > worst) {
          worst = miss;
          worst_column = first + offset;
        }
      }
    }
    EXPECT_LT(worst, 1.0) << "mm, at column " << worst_column;
  } catch (const ReadingRefused& e) {
    ADD_FAILURE() << "refused: " << e.what();
  }
}

TEST(LaidStrip, ReadsThroughAPhonesLens) {
  for (const double k1 : {-0.05, -0.10, -0.15}) {
    SCOPED_TRACE(testing::Message() << "k1 " << k1);
    // The strip across the frame and away from its middle, where the lens bends it most.
    read_and_check({"lens", 40, 6, 18, 3, {}, off_centre(phone(k1, 20, 90), 150)});
  }
}

TEST(LaidStrip, ReadsStripsRoundCurvesAndThroughBends) {
  for (const double radius : {20.0, 10.0, 5.0}) {
    SCOPED_TRACE(testing::Message() << "curve of " << radius << " m");
    read_and_check({"curve", 28, 6, 12, 3, curve(radius), phone(-0.05, 20, 90)});
  }
  for (const double radius : {40.0, 20.0}) {
    SCOPED_TRACE(testing::Message() << "bend of " << radius << " m");
    read_and_check({"bend", 28, 6, 12, 3, bend(radius), phone(-0.05, 20, 90)});
  }
  // Round a curve of 5 m, 1.2 m of tape turns by 14 degrees in the photo.
  SCOPED_TRACE("60 columns round 5 m");
  read_and_check({"long curve", 60, 4, 30, 2, curve(5), phone(-0.05, 15, 70)});
}

TEST(LaidStrip, ReadsStripsOverAHumpOfTheFloor) {
  for (const double height : {3.0, 6.0, 12.0}) {
    for (const double facing : {0.0, 60.0, 90.0}) {
      SCOPED_TRACE(testing::Message() << "hump of " << height << " mm over 80 mm, facing " << facing);
      read_and_check({"hump", 28, 6, 21, 2, hump(height), phone(-0.05, 20, facing)});
    }
  }
}

// From standing height (1.5 m) at 60 degrees from the vertical, 3 m of tape (150 columns) in the frame. At
// 12 MP, looking along the strip, the markers shrink to a few pixels far off: the near columns are read. At
// 48 MP across the strip every column is.
TEST(LaidStrip, ReadsStandingPhotosAtASlant) {
  read_and_check({"12 MP along", 150, 3, 10, 3, {}, standing(phone(-0.05, 60, 30), {4000, 3000}, 2900)});
  read_and_check({"48 MP across", 150, 6, 70, 3, {}, standing(phone(-0.05, 60, 90), {8000, 6000}, 5800)});
}

// A patch of four columns cut from elsewhere and laid among 19 of the tape's own: damage, covered as such.
TEST(LaidStrip, AWrongPatchIsDamage) {
  CodeRows rows = code_rows_slice(700, FIRST, 23);
  const CodeRows patch = code_rows_slice(700, FIRST + 500, 4);
  std::copy(patch.row1.begin(), patch.row1.end(), rows.row1.begin() + 9);
  std::copy(patch.row2.begin(), patch.row2.end(), rows.row2.begin() + 9);
  const test_photos::DrawnTape tape = test_photos::draw_tape(rows, 6);
  const test_photos::FloorPhoto photo = test_photos::photograph_laid(tape, curve(10), phone(-0.08, 25, 80));
  const PhotoRead read = read_photo(photo.image);
  const TapePlace place = locate(column_codes(read), scale_labels(read), ANY);
  EXPECT_EQ(place.first_column, FIRST);
  EXPECT_EQ(place.last_column, FIRST + 22);
  const std::vector<std::int64_t> patched = {FIRST + 9, FIRST + 10, FIRST + 11, FIRST + 12};
  EXPECT_EQ(place.foreign_columns, patched);
  EXPECT_EQ(place.unread_columns, patched);
}

}  // namespace
}  // namespace tape::reading
