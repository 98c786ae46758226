// A photo of our own print file: a sub-tape printed on a roll through the PDF writer with the build's code
// pages, rasterised by poppler as a printer would print it, three columns torn off, then photographed at a
// slant and read back to its place. What the reading tests draw themselves must hold for the real print.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <vector>

#include "code_folder.h"
#include "marker_detection.h"
#include "page_drawings.h"
#include "paper.h"
#include "pdf_tools.h"
#include "photo_reading.h"
#include "tape_arithmetic.h"
#include "tape_geometry.h"
#include "tape_layouts.h"
#include "tape_location.h"
#include "tape_pdf.h"
#include "tape_photos.h"

namespace tape::reading {
namespace {

namespace fs = std::filesystem;

constexpr int DPI = 200;
constexpr double PX_PER_MM = DPI / 25.4;

TEST(PrintedPhoto, ARollPrintTornAndPhotographedReadsBackToItsPlace) {
  if (!print_testing::have_tool("pdftoppm")) GTEST_SKIP() << "poppler-utils is not installed";
  const testing_support::TempFolder folder("print_photo");
  // Sub-tape 5-5.6 m of the parent 0-20 m: 30 columns of book 46, from column 250, on one roll page.
  const std::int64_t book = codebook_size_for_end(20);
  const std::int64_t first = column_index(5);
  const DocumentLayout layout = testing_support::old_layout(column_index(5.6) - first, 5);
  const fs::path pdf = folder.path() / "tape.pdf";
  const CodeRows columns = code_rows_slice(book, first, layout.length);
  const DrawingSource drawings = testing_support::processed_drawings(fs::path(TAPE_BIN_DIR) / "code_ims");
  const print::Paper paper = print::parse_paper("roll:60x1000");
  print::write_tape_pdf({pdf, layout, columns, drawings, paper});
  const std::vector<fs::path> pages = print_testing::rasterise(pdf, DPI, folder.path());
  ASSERT_FALSE(pages.empty());
  cv::Mat page = cv::imread(pages.front().string(), cv::IMREAD_GRAYSCALE);
  ASSERT_FALSE(page.empty());

  // The page's columns by their markers: on a roll the tape runs down the page.
  const double cell = CELL_MM * PX_PER_MM;
  std::map<int, std::vector<Marker>> by_column;  // rounded y of the column's centre
  for (const Marker& marker : detect_markers(page, 0.8 * cell, 1.25 * cell)) {
    by_column[static_cast<int>(std::lround(marker.centre.y / (COLUMN_PITCH_MM * PX_PER_MM)))].push_back(
        marker);
  }
  ASSERT_EQ(by_column.size(), static_cast<std::size_t>(layout.length));
  std::vector<double> centres;
  for (const auto& [slot, markers] : by_column) {
    ASSERT_EQ(markers.size(), 2u);
    centres.push_back((markers[0].centre.y + markers[1].centre.y) / 2);
  }
  // Columns 12-14 torn off: painted white over their markers.
  for (int c = 12; c <= 14; ++c) {
    const int top = static_cast<int>(centres[c] - 9 * PX_PER_MM);
    page(cv::Rect(0, top, page.cols, static_cast<int>(18 * PX_PER_MM))).setTo(255);
  }
  // Columns 8-19 cut out halfway through the gaps around them, and photographed.
  const int from = static_cast<int>(centres[8] - 10 * PX_PER_MM);
  const int to = static_cast<int>(centres[19] + 10 * PX_PER_MM);
  test_photos::DrawnTape stretch;
  stretch.image = page(cv::Range(from, to), cv::Range::all()).clone();
  stretch.px_per_mm = PX_PER_MM;
  stretch.tape_to_image = cv::Matx33d::eye();
  test_photos::Camera camera;
  camera.degrees = 65;
  camera.keystone = 0.25;
  camera.blur = 1;
  camera.noise = 4;
  camera.uneven_light = 0.3;
  camera.jpeg_quality = 60;
  const test_photos::Photo photo = test_photos::photograph(stretch, camera);

  const PhotoRead read = read_photo(photo.image);
  EXPECT_EQ(read.columns.size(), 9u);
  EXPECT_EQ(read.unread_offsets, (std::vector<std::int64_t>{4, 5, 6}));
  const TapePlace place = locate(column_codes(read), {}, testing_support::parent_tape(0, 20));
  EXPECT_EQ(place.book_size, book);
  EXPECT_EQ(place.first_column, first + 8);
  EXPECT_EQ(place.last_column, first + 19);
  EXPECT_EQ(place.unread_columns, (std::vector<std::int64_t>{first + 12, first + 13, first + 14}));
}

}  // namespace
}  // namespace tape::reading
