// Reading photos of tapes: stretches drawn at a known geometry, columns torn, photographed turned, at a
// slant, blurred, noisy, unevenly lit and saved as JPEG, then read and placed. Each photo must give the place
// and the unread columns it shows, with every column's outline where the column is, or be refused with its
// reason; never a wrong place.

#include "photo_reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <string>
#include <vector>

#include "code_folder.h"
#include "failures.h"
#include "file_system.h"
#include "photo_file.h"
#include "reading_refused.h"
#include "tape_arithmetic.h"
#include "tape_layouts.h"
#include "tape_location.h"
#include "tape_photos.h"

namespace tape::reading {
namespace {

namespace fs = std::filesystem;
using test_photos::Camera;
using test_photos::camera;
using test_photos::Tear;
using test_photos::TearPart;
using testing_support::any_tape;
using testing_support::new_tape;
using testing_support::parent_tape;

struct Torn {
  std::int64_t column;  // in the stretch
  Tear how;
  TearPart part = TearPart::column;
};

struct Stretch {
  std::int64_t book;
  std::int64_t first;  // the stretch's first column in the book
  std::int64_t count;
  double dpi;
  std::vector<Torn> torn;
};

test_photos::Photo photo_of(const Stretch& stretch, const Camera& camera) {
  test_photos::DrawnTape tape =
      test_photos::draw_tape(code_rows_slice(stretch.book, stretch.first, stretch.count), stretch.dpi / 25.4);
  std::uint64_t seed = camera.seed;
  for (const Torn& torn : stretch.torn) test_photos::tear(tape, torn.column, torn.how, ++seed, torn.part);
  return test_photos::photograph(tape, camera);
}

// How far, in columns along the tape and millimetres across, the outline's corners stand from where the
// photo shows that column's corners.
double worst_outline_miss(const test_photos::Photo& photo, std::int64_t column_in_stretch,
                          const ColumnOutline& outline) {
  const cv::Matx33d to_tape = photo.tape_to_image.inv();
  const double u0 = 20.0 * static_cast<double>(column_in_stretch);
  const double expected[4][2] = {{u0, 2.5}, {u0 + 20, 2.5}, {u0 + 20, 42.5}, {u0, 42.5}};
  double worst = 0;
  for (int k = 0; k < 4; ++k) {
    const cv::Vec3d q = to_tape * cv::Vec3d(outline[k].x, outline[k].y, 1);
    worst = std::max(worst, std::hypot(q[0] / q[2] - expected[k][0], q[1] / q[2] - expected[k][1]));
  }
  return worst;
}

struct PhotoCase {
  std::string name;
  Stretch stretch;
  Camera camera;
  TapeHint hint;
  // Placed: the stretch's column read first, and the stretch's columns between the first and last read that
  // the photo cannot show. Refused otherwise, with `refusal`.
  std::int64_t first_read = 0;
  std::vector<std::int64_t> unread;
  std::string refusal;
};

const Camera PLAIN;

TEST(ReadPhoto, PlacesTornTapesPhotographedAnyWay) {
  const std::string one_column =
      "只读出 1 列完整的码，且没有两列相邻：一列的两个码在码带上会重复出现，至少需要两列相邻的完整列。"
      "请拍下更长的一段码带，或换一处完好的地方拍";
  const std::vector<PhotoCase> cases = {
      {"new tape at 2000 m, flat and clean, 150 dpi",
       {700, 100000, 10, 150, {}},
       PLAIN,
       any_tape(),
       0,
       {},
       ""},
      {"new tape, two columns torn off, turned 17 degrees, keystone 20 % along, JPEG 60",
       {700, 61725, 12, 200, {{4, Tear::white}, {5, Tear::white}}},
       camera(17, 0.2, false, 1, 4, 0.3, 60, 11),
       any_tape(),
       0,
       {4, 5},
       ""},
      {"old tape 0-68 m by its parent, five torn every way, turned 200 degrees, keystone 30 % along",
       {83,
        2881,
        16,
        200,
        {{6, Tear::white}, {7, Tear::smudge}, {8, Tear::noise}, {9, Tear::smudge}, {10, Tear::white}}},
       camera(200, 0.3, false, 1.2, 5, 0.4, 60, 12),
       parent_tape(0, 68),
       0,
       {6, 7, 8, 9, 10},
       ""},
      {"sub-tape at 3000 m of 0-4800 m, three torn and a top marker, keystone 30 % across, turned 90 degrees",
       {694,
        150000,
        14,
        300,
        {{5, Tear::noise}, {6, Tear::smudge}, {7, Tear::white}, {8, Tear::smudge, TearPart::top}}},
       camera(90, 0.3, true, 1.5, 4, 0.3, 60, 13),
       any_tape(),
       0,
       {5, 6, 7, 8},
       ""},
      {"new tape upside down, four torn, 150 dpi, the first column torn too",
       {700,
        120000,
        12,
        150,
        {{0, Tear::white}, {4, Tear::smudge}, {5, Tear::noise}, {6, Tear::white}, {7, Tear::smudge}}},
       camera(180, 0.1, false, 1, 4, 0.2, 60, 14),
       new_tape(),
       1,
       {4, 5, 6, 7},
       ""},
      {"old tape of book 46, turned -35 degrees, keystone 25 % across, the bottom marker of one column torn",
       {46, 700, 9, 250, {{3, Tear::noise, TearPart::bottom}}},
       camera(-35, 0.25, true, 0.8, 3, 0.3, 60, 15),
       any_tape(),
       0,
       {3},
       ""},
      // The end typed a metre short still names book 83, but book 78 holds these columns too: without labels
      // the photo cannot tell which.
      {"old tape 0-68 m, the parent end typed 67 m",
       {83, 2881, 6, 200, {}},
       camera(5, 0.1, false, 1, 3, 0.2, 60, 16),
       parent_tape(0, 67),
       0,
       {},
       "读出的 6 列在母码带 0.0–67.0 m（码本 83）上，但也符合别处：码本 83 的旧码带（母码带终点 66.44–68.07 "
       "m）的 57.62 m 处；码本 78 的旧码带（母码带终点 58.54–60.07 m）的 53.82 m "
       "处。请拍下更长的一段码带（包含"
       "更多列），并核对母码带的起点和终点"},
      {"old tape 0-68 m, the parent end typed 69.07 m (book 84)",
       {83, 2881, 6, 200, {}},
       camera(5, 0.1, false, 1, 3, 0.2, 60, 17),
       parent_tape(0, 69.07),
       0,
       {},
       "读出的 6 列不在母码带 0.0–69.07 m（码本 84）上，而符合：码本 78 的旧码带（母码带终点 58.54–60.07 "
       "m）的 "
       "53.82 m 处；码本 83 的旧码带（母码带终点 66.44–68.07 m）的 57.62 m 处。请核对母码带的起点和终点"},
      {"one readable column between torn ones",
       {700, 5000, 3, 200, {{0, Tear::smudge}, {2, Tear::white}}},
       camera(10, 0.1, false, 1, 3, 0, 60, 18),
       any_tape(),
       1,
       {},
       one_column},
  };
  for (const PhotoCase& c : cases) {
    SCOPED_TRACE(c.name);
    const test_photos::Photo photo = photo_of(c.stretch, c.camera);
    std::optional<PhotoRead> read;
    try {
      read = read_photo(photo.image);
      const TapePlace place = locate(column_codes(*read), {}, c.hint);
      EXPECT_TRUE(c.refusal.empty()) << "placed at column " << place.first_column;
      EXPECT_EQ(place.book_size, c.stretch.book);
      EXPECT_EQ(place.first_column, c.stretch.first + c.first_read);
      std::vector<std::int64_t> unread;
      for (const std::int64_t column : c.unread) unread.push_back(c.stretch.first + column);
      EXPECT_EQ(place.unread_columns, unread);
    } catch (const ReadingRefused& e) {
      EXPECT_EQ(std::string(e.what()), c.refusal);
    }
    ASSERT_TRUE(read.has_value());
    // Every column read and every column between them outlined where the photo shows it, within a millimetre.
    double worst = 0;
    for (std::int64_t offset = 0; offset <= read->columns.back().codes.offset; ++offset) {
      worst =
          std::max(worst, worst_outline_miss(photo, c.first_read + offset, column_outline(*read, offset)));
    }
    EXPECT_LT(worst, 1.0) << "mm";
  }
}

// Damaged stretches photographed with the tape across 15 % to 100 % of a 12 MP frame, each photo then saved
// at 1 to 48 MP (a phone's other setting, or the same photo resized): every one gives the place, the damage
// (a column more at most) and the columns where they are. The retakes at 6.75, 12, 27 and 48 MP of the first
// and the 3 MP ones of the next two were refused or read short when markers were looked for only once, and
// the fit kept every one.
TEST(ReadPhoto, ReadsAlikeAtAnyScaleOfTapeAndPhoto) {
  struct Case {
    std::int64_t count;    // columns in the stretch, from column 100000 of the new tapes' book
    std::int64_t torn_at;  // the first smudged column
    std::int64_t torn;     // how many
    double degrees, keystone, blur;
    double frame_share;  // of the 4000 px frame's width the strip spans
    double megapixels;   // of the photo as read
    std::uint64_t seed;
  };
  const std::vector<Case> cases = {
      {24, 8, 4, 72.5, 0.27, 0.9, 0.21, 6.75, 2}, {24, 8, 4, 72.5, 0.27, 0.9, 0.21, 12, 2},
      {24, 8, 4, 72.5, 0.27, 0.9, 0.21, 27, 2},   {24, 8, 4, 72.5, 0.27, 0.9, 0.21, 48, 2},
      {18, 7, 1, -35, 0.23, 1.3, 0.26, 3, 4},     {28, 8, 5, 110, 0.16, 1.1, 0.38, 3, 8},
      {10, 3, 2, 12, 0.2, 1, 0.15, 12, 21},       {10, 3, 2, 12, 0.2, 1, 0.35, 1, 21},
      {10, 3, 2, 12, 0.2, 1, 1.0, 1, 21},         {10, 3, 2, 12, 0.2, 1, 1.0, 48, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " columns, " << c.frame_share * 100 << " % of the frame, "
                                    << c.megapixels << " MP");
    test_photos::DrawnTape tape = test_photos::draw_tape(code_rows_slice(700, 100000, c.count), 10);
    for (std::int64_t column = c.torn_at; column < c.torn_at + c.torn; ++column) {
      test_photos::tear(tape, column, Tear::smudge, static_cast<std::uint64_t>(column) + c.seed);
    }
    Camera shot = camera(c.degrees, c.keystone, false, c.blur, 3, 0.2, 85, c.seed);
    shot.size = cv::Size(4000, 3000);
    shot.scale = c.frame_share * 4000 / tape.image.cols;
    test_photos::Photo photo = test_photos::photograph(tape, shot);
    const double resize = std::sqrt(c.megapixels * 1e6 / (4000.0 * 3000.0));
    cv::Mat resized;
    cv::resize(photo.image, resized, cv::Size(), resize, resize,
               resize < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
    // Pixel centres at whole numbers on both sides of the resize.
    photo.tape_to_image =
        cv::Matx33d(resize, 0, (resize - 1) / 2, 0, resize, (resize - 1) / 2, 0, 0, 1) * photo.tape_to_image;
    photo.image = resized;
    try {
      const PhotoRead read = read_photo(photo.image);
      const TapePlace place = locate(column_codes(read), scale_labels(read), any_tape());
      EXPECT_EQ(place.book_size, 700);
      EXPECT_EQ(place.first_column, 100000);
      EXPECT_EQ(place.last_column, 100000 + c.count - 1);
      std::vector<std::int64_t> torn;
      for (std::int64_t column = c.torn_at; column < c.torn_at + c.torn; ++column)
        torn.push_back(100000 + column);
      // Every torn column unread; at most one more, whose marker was drawn too blurred to be sure of.
      for (const std::int64_t column : torn)
        EXPECT_TRUE(std::ranges::count(place.unread_columns, column)) << column;
      EXPECT_LE(place.unread_columns.size(), torn.size() + 1);
      double worst = 0;
      for (std::int64_t offset = 0; offset < c.count; ++offset) {
        worst = std::max(worst, worst_outline_miss(photo, offset, column_outline(read, offset)));
      }
      EXPECT_LT(worst, 1.0) << "mm";
    } catch (const ReadingRefused& e) {
      ADD_FAILURE() << "refused: " << e.what();
    }
  }
}

// Markers as a tape lays them out (a 15 mm marker centred in each 20 mm column, rows 20 mm apart), turned by
// `degrees` about the marker's own centre, at 4 px/mm.
Marker marker_at(double u_mm, double v_mm, int id, double degrees = 0) {
  const double a = degrees * CV_PI / 180;
  Marker marker;
  marker.id = id;
  const double corner[4][2] = {{-7.5, -7.5}, {7.5, -7.5}, {7.5, 7.5}, {-7.5, 7.5}};
  for (int k = 0; k < 4; ++k) {
    const double x = corner[k][0] * std::cos(a) - corner[k][1] * std::sin(a);
    const double y = corner[k][0] * std::sin(a) + corner[k][1] * std::cos(a);
    marker.corners[k] = cv::Point2d(200 + 4 * (u_mm + x), 200 + 4 * (v_mm + y));
  }
  marker.centre = cv::Point2d(200 + 4 * u_mm, 200 + 4 * v_mm);
  return marker;
}

// Column `column`'s two markers (codes 10 + column and 100 + column), u along the tape.
void add_column(std::vector<Marker>& markers, double column, double degrees = 0) {
  markers.push_back(marker_at(20 * column + 10, 12.5, 10 + static_cast<int>(column), degrees));
  markers.push_back(marker_at(20 * column + 10, 32.5, 100 + static_cast<int>(column), degrees));
}

TEST(ReadMarkers, RefusesWhatIsNotOneStripOfColumns) {
  std::vector<Marker> turned_apart, upside_down, off_pitch, lone_only, off_row;
  for (const int column : {0, 1, 2}) {
    add_column(turned_apart, column);
    add_column(upside_down, column);
    add_column(off_pitch, column);
    add_column(off_row, column);
  }
  turned_apart.push_back(marker_at(70, 12.5, 13, 90));
  add_column(upside_down, 5, 180);
  add_column(off_pitch, 3.5);                  // 30 mm from the last column: not a whole number of columns
  off_row.push_back(marker_at(70, 22.5, 13));  // between the rows
  lone_only.push_back(marker_at(10, 12.5, 10));
  lone_only.push_back(marker_at(50, 32.5, 102));
  std::vector<Marker> two_strips;  // two strips, one 50 mm below the other
  for (const int column : {0, 1, 2}) {
    add_column(two_strips, column);
    two_strips.push_back(marker_at(20 * column + 10, 62.5, 40 + column));
    two_strips.push_back(marker_at(20 * column + 10, 82.5, 140 + column));
  }
  // A run of two columns, and one more 25 columns on, their corners off by up to a pixel (a 60th of a side):
  // too far for the fit to tell 24 unread columns from 23 or 25.
  std::vector<Marker> far_apart;
  for (const int column : {0, 1, 26}) add_column(far_apart, column);
  cv::RNG jitter(3);
  for (Marker& m : far_apart) {
    for (cv::Point2d& corner : m.corners)
      corner += cv::Point2d(jitter.uniform(-1.0, 1.0), jitter.uniform(-1.0, 1.0));
  }
  const std::string different_ways = "照片中的码朝向不一致，不是同一条码带：请只拍一条平放的码带";
  struct Case {
    std::string name;
    std::vector<Marker> markers;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no markers", {}, "照片中没有找到码带上的码：请让码带清楚、完整地出现在照片中"},
      {"a marker turned apart", turned_apart, different_ways},
      {"a column upside down", upside_down, different_ways},
      {"markers without partners", lone_only, "照片中没有一列的上下两个码都能读出：请拍得更近、更清楚一些"},
      {"a column a column and a half from the last", off_pitch,
       "有码与其他码相隔的不是整数列（差 0.50 "
       "列）：这些码不在同一条码带上，或码带没有放平。请只拍一条平放的码带"},
      {"a column too far across a gap", far_apart,
       "无法确定缺损处跨过了几列（照片中的透视或弯曲太大，或缺损两侧的完好列太少）：请正对码带，拍下缺损两侧"
       "更多的完好列"},
      {"two strips", two_strips,
       "有码偏离码带上的码行 50.0 mm：这些码不在同一条码带上。请只拍一条平放的码带"},
      {"a marker between the rows", off_row,
       "有码偏离码带上的码行 10.0 mm：这些码不在同一条码带上。请只拍一条平放的码带"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      (void)read_markers(c.markers);
      ADD_FAILURE() << "accepted";
    } catch (const ReadingRefused& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// Markers of no tape: a strip of random codes reads as a strip, and no code book holds it.
TEST(ReadPhoto, RefusesMarkersOfNoTape) {
  CodeRows random;
  cv::RNG rng(99);
  for (int c = 0; c < 8; ++c) {
    random.row1.push_back(rng.uniform(1, 1000));
    random.row2.push_back(rng.uniform(1, 1000));
  }
  const test_photos::Photo photo = test_photos::photograph(test_photos::draw_tape(random, 200 / 25.4),
                                                           camera(30, 0.2, false, 1, 3, 0.2, 60, 5));
  const PhotoRead read = read_photo(photo.image);
  EXPECT_EQ(read.columns.size(), 8u);
  try {
    (void)locate(column_codes(read), {}, any_tape());
    ADD_FAILURE() << "placed";
  } catch (const ReadingRefused& e) {
    EXPECT_EQ(std::string(e.what()),
              "读出的 8 列不符合任何码带的码本：照片中的码不是这里生成的码带，或有码读错了");
  }
}

// A photo from a folder whose name holds Chinese (and a character beyond the Basic Multilingual Plane), as
// users keep them; what is not an image is refused naming its path.
TEST(PhotoFile, ReadsAPhotoFromAnyFolderAndRefusesWhatIsNoImage) {
  const testing_support::TempFolder scratch("photo_file");
  const fs::path folder = scratch.path() / path_from_utf8("码带照片 𠮷");
  fs::create_directories(folder);
  const test_photos::Photo photo =
      photo_of({700, 100000, 8, 200, {{3, Tear::smudge}}}, camera(40, 0.15, false, 1, 3, 0.2, 0, 3));
  std::vector<std::uint8_t> jpeg;
  cv::imencode(".jpg", photo.image, jpeg, {cv::IMWRITE_JPEG_QUALITY, 60});
  const fs::path image = folder / path_from_utf8("第 1 张.jpg");
  std::ofstream(image, std::ios::binary)
      .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));

  const PhotoLocation found = locate_photo_file(image, new_tape());
  EXPECT_EQ(found.place.first_column, 100000);
  EXPECT_EQ(found.place.unread_columns, std::vector<std::int64_t>{100003});
  EXPECT_EQ(found.photo.columns.size(), 7u);

  // The same photo marked as taken with the camera turned (EXIF orientation 6): decoded upright, its sides
  // swapped, which is how the columns' outlines are given.
  const std::vector<std::uint8_t> turned_segment = {
      0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
      1,    0,    0x12, 0x01, 3,   0,   1,   0,   0, 0, 6,   0,   0,  0, 0, 0, 0, 0};
  std::vector<std::uint8_t> turned = jpeg;
  turned.insert(turned.begin() + 2, turned_segment.begin(), turned_segment.end());
  const fs::path turned_image = folder / path_from_utf8("第 2 张.jpg");
  std::ofstream(turned_image, std::ios::binary)
      .write(reinterpret_cast<const char*>(turned.data()), static_cast<std::streamsize>(turned.size()));
  const cv::Mat upright = decode_photo(turned_image);
  EXPECT_EQ(upright.size(), cv::Size(photo.image.rows, photo.image.cols));
  EXPECT_EQ(locate_photo_file(turned_image, any_tape()).place.first_column, 100000);

  const fs::path text = folder / "notes.jpg";
  std::ofstream(text) << "not a photo";
  try {
    (void)read_photo_file(text);
    ADD_FAILURE() << "read";
  } catch (const GeneralFailure& e) {
    EXPECT_EQ(std::string(e.what()), "无法读取图片 " + path_text(text) +
                                         ": 不是可识别的图片文件，能读的格式是 JPEG、PNG 和 HEIC/HEIF");
  }
  EXPECT_THROW((void)read_photo_file(folder / "missing.jpg"), GeneralFailure);
}

}  // namespace
}  // namespace tape::reading
