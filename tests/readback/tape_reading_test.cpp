// tape_reading: two neighbouring columns name their place in a code book, grouping markers into columns holds
// under rotation and scaling, and locate refuses what cannot name one place.

#include "tape_reading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "tape_arithmetic.h"

namespace {

using tape::reading::ColumnRead;
using tape::reading::Marker;
using tape::reading::ReadingFailure;

// Codes are below 1024, so four of them pack into one key.
std::uint64_t key(std::int32_t a, std::int32_t b, std::int32_t c = 0, std::int32_t d = 0) {
  return (static_cast<std::uint64_t>(a) << 30) | (static_cast<std::uint64_t>(b) << 20) |
         (static_cast<std::uint64_t>(c) << 10) | static_cast<std::uint64_t>(d);
}

// Why tape_locate needs two columns: along the books that tapes are made with, one column's pair of codes
// repeats, while the codes of two neighbouring columns stand at one place only.
TEST(CodeBookNeighbours, OneColumnRepeatsTwoNeighboursNever) {
  struct Book {
    std::string tape;
    std::int64_t codes;
  };
  const std::vector<Book> books = {
      {"old tape to 0.06 m", tape::codebook_size_for_end(0.06)},
      {"old tape to 2 m", tape::codebook_size_for_end(2)},
      {"old tape to 20 m", tape::codebook_size_for_end(20)},
      {"old tape to 100 m", tape::codebook_size_for_end(100)},
      {"old tape to 1000 m", tape::codebook_size_for_end(1000)},
      {"old tape to 4800 m", tape::codebook_size_for_end(4800)},
      {"new tape", 700},
      {"largest printable book", 999},
  };
  for (const Book& book : books) {
    SCOPED_TRACE(book.tape + ", " + std::to_string(book.codes) + " codes");
    const tape::CodeRows rows = tape::build_code_rows(static_cast<std::int32_t>(book.codes));
    const std::size_t length = rows.row1.size();
    std::unordered_map<std::uint64_t, std::size_t> single, neighbours;
    single.reserve(length);
    neighbours.reserve(length);
    bool single_repeats = false;
    for (std::size_t c = 0; c < length; ++c) {
      single_repeats |= !single.emplace(key(rows.row1[c], rows.row2[c]), c).second;
      if (c + 1 == length) break;
      const auto [at, fresh] =
          neighbours.emplace(key(rows.row1[c], rows.row2[c], rows.row1[c + 1], rows.row2[c + 1]), c);
      EXPECT_TRUE(fresh) << "columns " << at->second << " and " << c << " start the same pair of neighbours";
    }
    if (book.codes > 3) {
      EXPECT_TRUE(single_repeats);
    }
  }
}

// Markers drawn as a tape lays them out (a 1.5 cm marker centred in each 2 cm column, rows 2 cm apart), in
// cm, then turned by `degrees`, scaled to `px_per_cm` and moved into an image.
struct Layout {
  double degrees = 0;
  double px_per_cm = 37.8;
};

Marker marker_at(double u_cm, double v_cm, int id, const Layout& layout) {
  const double a = layout.degrees * CV_PI / 180;
  const auto place = [&](double u, double v) {
    return cv::Point2d(800 + layout.px_per_cm * (u * std::cos(a) - v * std::sin(a)),
                       800 + layout.px_per_cm * (u * std::sin(a) + v * std::cos(a)));
  };
  Marker marker;
  marker.id = id;
  const double corner[4][2] = {{-0.75, -0.75}, {0.75, -0.75}, {0.75, 0.75}, {-0.75, 0.75}};
  for (int k = 0; k < 4; ++k) marker.corners[k] = place(u_cm + corner[k][0], v_cm + corner[k][1]);
  marker.centre = place(u_cm, v_cm);
  return marker;
}

// Column `slot` of a strip: its top marker (code 10 + slot) and bottom marker (code 100 + slot).
void add_column(std::vector<Marker>& markers, int slot, const Layout& layout, bool with_bottom = true) {
  markers.push_back(marker_at(2 * slot + 1, 1.25, 10 + slot, layout));
  if (with_bottom) markers.push_back(marker_at(2 * slot + 1, 3.25, 100 + slot, layout));
}

TEST(GroupColumns, ReadsColumnsInTapeOrderWhateverTheTurnAndScale) {
  const std::vector<Layout> layouts = {{0, 37.8}, {4, 26.5}, {-3, 26.5}, {90, 60}, {180, 37.8}, {-137, 15}};
  for (const Layout& layout : layouts) {
    SCOPED_TRACE("turned " + std::to_string(layout.degrees) + " degrees, " +
                 std::to_string(layout.px_per_cm) + " px/cm");
    // Slots 0, 1, 2 and 5 whole; slot 3 lost its bottom marker, slot 4 is gone. Listed out of order, as a
    // detector may report them.
    std::vector<Marker> markers;
    for (const int slot : {5, 1, 0, 2}) add_column(markers, slot, layout);
    add_column(markers, 3, layout, false);
    const std::vector<ColumnRead> columns = tape::reading::group_columns(markers);
    ASSERT_EQ(columns.size(), 4u);
    const int slots[] = {0, 1, 2, 5};
    for (std::size_t i = 0; i < columns.size(); ++i) {
      EXPECT_EQ(columns[i].offset, slots[i]) << "column " << i;
      EXPECT_EQ(columns[i].top, 10 + slots[i]) << "column " << i;
      EXPECT_EQ(columns[i].bottom, 100 + slots[i]) << "column " << i;
    }
  }
}

TEST(GroupColumns, RefusesWhatIsNotOneStrip) {
  const Layout upright;
  std::vector<Marker> two_strips;
  add_column(two_strips, 0, upright);
  add_column(two_strips, 1, upright);
  const std::vector<Marker> first_strip = two_strips;
  for (Marker m : first_strip) {  // a second strip further down, between the columns of the first
    for (auto& corner : m.corners) corner += cv::Point2d(37.8, 6 * 37.8);
    m.centre += cv::Point2d(37.8, 6 * 37.8);
    two_strips.push_back(m);
  }
  std::vector<Marker> turned_apart;
  add_column(turned_apart, 0, upright);
  turned_apart.push_back(marker_at(3, 1.25, 11, {90, 37.8}));
  std::vector<Marker> opposite_ways;
  add_column(opposite_ways, 0, upright);
  add_column(opposite_ways, 3, {180, 37.8});
  std::vector<Marker> off_pitch;
  add_column(off_pitch, 0, upright);
  off_pitch.push_back(marker_at(4, 1.25, 11, upright));  // 3 cm on: not a column of this strip
  off_pitch.push_back(marker_at(4, 3.25, 101, upright));

  struct Case {
    std::string name;
    std::vector<Marker> markers;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no markers", {}, "no code markers found in the image"},
      {"two strips", two_strips, "the columns do not lie in one line: photograph one strip of tape"},
      {"a marker turned apart", turned_apart,
       "the markers face different ways: photograph one strip of tape, lying flat"},
      {"markers facing opposite ways", opposite_ways,
       "the markers face different ways: photograph one strip of tape, lying flat"},
      {"columns off the pitch", off_pitch,
       "two columns stand 1.50 column widths apart: the markers do not lie on one strip at the 2 cm pitch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      (void)tape::reading::group_columns(c.markers);
      ADD_FAILURE() << "accepted";
    } catch (const ReadingFailure& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// Reads of the book's columns starting at `first`, at the given offsets from it.
std::vector<ColumnRead> reads_of(const tape::CodeRows& book, std::int64_t first,
                                 std::vector<std::int64_t> offsets) {
  std::vector<ColumnRead> reads;
  for (const std::int64_t offset : offsets) {
    const auto at = static_cast<std::size_t>(first + offset);
    reads.push_back({offset, book.row1[at], book.row2[at]});
  }
  return reads;
}

TEST(Locate, NamesTheOnePlaceOfNeighbouringColumns) {
  const tape::CodeRows small = tape::build_code_rows(6);  // 15 columns
  const tape::CodeRows new_book = tape::build_code_rows(700);
  struct Case {
    std::string name;
    const tape::CodeRows& book;
    std::int64_t first;
    std::vector<std::int64_t> offsets;
  };
  const std::vector<Case> cases = {
      {"first two columns", small, 0, {0, 1}},
      {"last two columns", small, 13, {0, 1}},
      {"a gap after the neighbours", small, 4, {0, 1, 5}},
      {"a gap before the neighbours", small, 2, {0, 3, 4}},
      {"new book, near 4700 m", new_book, 235004, {0, 1, 2, 3, 4, 5, 6}},
      {"new book, last two columns", new_book, 244648, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto found = tape::reading::locate(reads_of(c.book, c.first, c.offsets), c.book);
    EXPECT_EQ(found.first_column, c.first);
    EXPECT_EQ(found.columns_agreed, static_cast<std::int64_t>(c.offsets.size()));
  }
}

TEST(Locate, RefusesTooFewNeighboursAndContradictions) {
  const tape::CodeRows book = tape::build_code_rows(700);
  std::vector<ColumnRead> one_wrong = reads_of(book, 1000, {0, 1, 2, 3});
  one_wrong[2].bottom = one_wrong[2].bottom % 700 + 1;
  std::vector<ColumnRead> past_the_end = reads_of(book, 244648, {0, 1});
  past_the_end.push_back({2, book.row1[0], book.row2[0]});
  const std::string too_few =
      "fewer than two adjacent readable columns (N column(s) with both markers read): one column's codes "
      "repeat "
      "along a tape, two neighbouring columns' do not";
  const auto too_few_with = [&](int n) {
    return std::string(too_few).replace(too_few.find('N'), 1, std::to_string(n));
  };
  struct Case {
    std::string name;
    std::vector<ColumnRead> reads;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no columns", {}, too_few_with(0)},
      {"one column", reads_of(book, 1000, {0}), too_few_with(1)},
      {"columns apart", reads_of(book, 1000, {0, 2, 4}), too_few_with(3)},
      {"one code wrong", one_wrong,
       "the 4 columns read contradict the code book: at most 3 of them agree at any place (is it the right "
       "code "
       "book?)"},
      // The two neighbours stand only in the book's last two columns, where the third column finds no room.
      {"a run past the book's end", past_the_end,
       "the 3 columns read contradict the code book: at most 1 of them agree at any place (is it the right "
       "code "
       "book?)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      (void)tape::reading::locate(c.reads, book);
      ADD_FAILURE() << "accepted";
    } catch (const ReadingFailure& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
