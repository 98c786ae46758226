// tapegen locate on screenshots of stretches of new tapes and old (sub-)tapes, whole, cut through markers,
// turned and scaled as a photo would be; and its refusals of images that cannot name one place.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "browser_rendering.h"
#include "code_folder.h"

namespace {

namespace fs = std::filesystem;
using tape::testing_support::TempFolder;
using namespace tape::readback;

// One tape document under test: how tapegen makes it, where the file lands and what locate must be
// told to place it. The arguments and the first column have to describe the same start.
struct Stretch {
  // Passed to make_tape, which adds --out itself.
  std::vector<std::string> tapegen_args;
  std::string document;
  std::vector<std::string> book;  // what tapegen locate is told of the tape
  // Tape-wide number of the document's first column, at 50 columns per metre: 1234.5 m gives 61725
  // and sub-tape start 12 m gives 600.
  std::int64_t first_column = 0;
};

const Stretch NEW_FROM_0{{"new", "0", "0.5"}, "0.0_0.5.html", {"--new"}, 0};
const Stretch NEW_FROM_1234{{"new", "1234.5", "1235"}, "1234.5_1235.0.html", {"--new"}, 61725};
const Stretch NEW_FROM_4700{{"new", "4700", "4700.5"}, "4700.0_4700.5.html", {"--new"}, 235000};
const Stretch SUB_OF_20{
    {"sub", "0", "20", "12", "12.5"}, "0.0_20.0_sub_12.0_12.5.html", {"--parent", "0", "20"}, 600};
const Stretch SUB_OF_100{
    {"sub", "0", "100", "50", "50.5"}, "0.0_100.0_sub_50.0_50.5.html", {"--parent", "0", "100"}, 2500};
const Stretch SUB_OF_4800{{"sub", "0", "4800", "3000", "3000.5"},
                          "0.0_4800.0_sub_3000.0_3000.5.html",
                          {"--parent", "0", "4800"},
                          150000};
// The order fixes the index shared with the pages and with shots_. Pointers are kept because
// shot() recognises a stretch by its address.
const std::vector<const Stretch*> STRETCHES = {&NEW_FROM_0, &NEW_FROM_1234, &NEW_FROM_4700,
                                               &SUB_OF_20,  &SUB_OF_100,    &SUB_OF_4800};

// A stretch's screenshot and where its columns stand in it.
struct Shot {
  cv::Mat image;
  // In pixel-centre coordinates, as find_frame measures, so it is usually fractional.
  double first_centre = 0;  // x of column 0's centre
  std::int64_t columns = 0;
};

// The screenshot between the centres of columns `from` and `to` (both cut through their markers), or the
// whole screenshot when from < 0.
cv::Mat cut(const Shot& shot, double from, double to) {
  // The clone matters here and below: a caller may paint on the result, and shots_ must keep its
  // pixels.
  if (from < 0) return shot.image.clone();
  const auto x = [&](double column) {
    // Rounding once from the exact position keeps the error under a pixel however far the column
    // is; adding up rounded pitches would drift.
    return static_cast<int>(std::lround(shot.first_centre + column * COLUMN_PITCH));
  };
  return shot.image(cv::Range::all(), cv::Range(x(from), x(to))).clone();
}

// Turned by `degrees` about its centre and scaled, on a canvas that holds all of it, the corners filled
// white.
cv::Mat turned(const cv::Mat& image, double degrees, double scale) {
  const cv::Point2f centre(image.cols / 2.0F, image.rows / 2.0F);
  // This matrix leaves the centre where it was in the old image; the canvas shift follows below.
  cv::Mat rotation = cv::getRotationMatrix2D(centre, degrees, scale);
  // OpenCV's two angle conventions run in opposite directions, but a rectangle about its own
  // centre has the same bounding box turned either way.
  const cv::Rect2f bounds =
      cv::RotatedRect(centre, cv::Size2f(image.size()) * static_cast<float>(scale), degrees).boundingRect2f();
  // Moves the old centre to the new canvas's centre. A 400 x 260 image turned by 90 degrees needs
  // a 260 x 400 canvas, so x shifts by -70 and y by +70.
  rotation.at<double>(0, 2) += bounds.width / 2 - centre.x;
  rotation.at<double>(1, 2) += bounds.height / 2 - centre.y;
  cv::Mat result;
  cv::warpAffine(
      image, result, rotation,
      cv::Size(static_cast<int>(std::ceil(bounds.width)), static_cast<int>(std::ceil(bounds.height))),
      cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(255));
  return result;
}

// Renders the stretches anew for each test, all in one browser run, and lends the tests their
// screenshots and a way to run tapegen locate on an image.
class PhotoLocateTest : public ::testing::Test {
 protected:
  // A skip or a failed ASSERT here returns at once, and the test body then does not run.
  void SetUp() override {
    if (!have_chromium()) GTEST_SKIP() << "no " << CHROMIUM << ": the screenshots need Debian's chromium";
    std::vector<Page> pages;
    std::vector<std::int64_t> columns;
    for (std::size_t i = 0; i < STRETCHES.size(); ++i) {
      const fs::path out = scratch_.path() / ("doc" + std::to_string(i));
      make_tape(STRETCHES[i]->tapegen_args, out, scratch_.path());
      const fs::path document = out / STRETCHES[i]->document;
      // The column count sizes the window, and later gives the last column expected from a whole
      // screenshot.
      columns.push_back(tape::testing_support::document_length(tape::testing_support::read_text(document)));
      pages.push_back({document, window_width_for(columns.back())});
    }
    const auto rendered = render_pages(pages, scratch_.path());
    for (std::size_t i = 0; i < STRETCHES.size(); ++i) {
      // Shot takes x in the tile as x in the window, which holds for a single tile at offset 0. A
      // 25-column document needs a 2050 px window, well under the 4000 px tile width.
      ASSERT_EQ(rendered[i].size(), 1u);
      const auto frame = find_frame(rendered[i].front().image);
      ASSERT_TRUE(frame) << STRETCHES[i]->document;
      // Copying a cv::Mat shares its reference-counted pixels, so they outlive the local tiles.
      shots_.push_back({rendered[i].front().image, frame->inner_left + FIRST_CENTRE_X, columns[i]});
    }
  }

  const Shot& shot(const Stretch& stretch) const {
    for (std::size_t i = 0; i < STRETCHES.size(); ++i) {
      // Compares addresses, not contents: pass the named constants themselves, as a copy would end
      // in the throw.
      if (STRETCHES[i] == &stretch) return shots_[i];
    }
    throw std::logic_error("no such stretch");
  }

  RunResult locate(const cv::Mat& image, const std::vector<std::string>& book) {
    // The counter gives each image its own name, so several calls in one test do not overwrite
    // each other.
    const fs::path path = scratch_.path() / ("image" + std::to_string(images_++) + ".png");
    cv::imwrite(path.string(), image);
    std::vector<std::string> args = {"locate", path.string()};
    args.insert(args.end(), book.begin(), book.end());
    return run_program(TAPEGEN_PATH, args, scratch_.path());
  }

  TempFolder scratch_{"photo_locate"};
  std::vector<Shot> shots_;
  int images_ = 0;
};

// Position of a column's starting edge, 2 cm per column: 61729 gives 123458 cm, printed as
// 1234.58.
std::string metres(std::int64_t column) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(2 * column) / 100);
  return text;
}

// The start of the report, up to and including the line that says no column was unreadable. Both
// columns are tape-wide numbers and inclusive.
std::string expected_report(const Stretch& stretch, std::int64_t first, std::int64_t last) {
  const bool new_tape = stretch.book.front() == "--new";
  // The book number follows from the parent's end, the last book argument. Ends other than 20 and
  // 100 fall through to 694, so a stretch with a new parent length needs its own branch.
  const std::string tape = new_tape ? "新码带（码本 700）"
                                    : "旧码带（母码带 0–" + stretch.book.back() + " m，码本 " +
                                          (stretch.book.back() == "20"    ? "46"
                                           : stretch.book.back() == "100" ? "101"
                                                                          : "694") +
                                          "）";
  // The span ends where the column after the last begins, hence last + 1: columns 61729 to 61735
  // read 1234.58–1234.72 m.
  return "码带: " + tape + "\n读出的列: 第 " + std::to_string(first) + "–" + std::to_string(last) + " 列（" +
         metres(first) + "–" + metres(last + 1) + " m）\n读不出的列: 无\n";
}

TEST_F(PhotoLocateTest, FindsStretchesOfBothTapeKinds) {
  struct Case {
    std::string name;
    // Has to stay a reference, since shot() looks the stretch up by address.
    const Stretch& stretch;
    double from, to;  // column centres the image is cut at; -1: the whole screenshot
    double degrees, scale;
  };
  const std::vector<Case> cases = {
      {"new tape from 0 m, whole", NEW_FROM_0, -1, -1, 0, 1},
      {"new tape from 1234.5 m, cut through columns 3 and 11", NEW_FROM_1234, 3, 11, 0, 1},
      // At 4700 m the new tapes' book holds the same columns as book 925 at 6455 m: the labels settle it.
      {"new tape from 4700 m, turned 4 degrees", NEW_FROM_4700, 6, 14, 4, 1},
      {"new tape from 4700 m, upside down", NEW_FROM_4700, 15.5, 22.5, 180, 1},
      {"sub-tape 12-12.5 m of 0-20 m, whole", SUB_OF_20, -1, -1, 0, 1},
      {"sub-tape 50-50.5 m of 0-100 m, turned -3 degrees, scaled 0.7", SUB_OF_100, 0.5, 5, -3, 0.7},
      {"sub-tape 3000-3000.5 m of 0-4800 m, cut through columns 17 and 21", SUB_OF_4800, 17, 21, 0, 1},
      {"sub-tape 3000-3000.5 m of 0-4800 m, turned 2.5 degrees, scaled 0.7", SUB_OF_4800, 9.5, 13.5, 2.5,
       0.7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Shot& s = shot(c.stretch);
    // The first column wholly inside the cut: from 3 gives 4, as marker 3 is halved, and 0.5 gives
    // 1. A marker reaches 0.375 of a pitch either side of its centre, so cuts at whole or half
    // columns suit this rounding.
    const auto first = c.from < 0 ? 0 : static_cast<std::int64_t>(std::floor(c.from)) + 1;
    // Mirrors the start: to 11 gives 10, and 22.5 gives 22.
    const auto last = c.from < 0 ? s.columns - 1 : static_cast<std::int64_t>(std::ceil(c.to)) - 1;
    const RunResult result = locate(turned(cut(s, c.from, c.to), c.degrees, c.scale), c.stretch.book);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    // The place, then what the labels said (whichever of them were read, they agree with it).
    const std::string place =
        expected_report(c.stretch, c.stretch.first_column + first, c.stretch.first_column + last);
    EXPECT_EQ(result.out.substr(0, place.size()), place);
    // Searching backwards from position 0 can match only there, so the labels' line must follow
    // the place directly.
    EXPECT_EQ(result.out.substr(place.size()).rfind("照片上的刻度: ", 0), 0u) << result.out;
  }
}

TEST_F(PhotoLocateTest, RefusesImagesThatNameNoOnePlace) {
  const Shot& s = shot(NEW_FROM_1234);
  // The cut is about 227 px wide, and marker 4 covers roughly 85 to 142. The white rectangle spans
  // 75 to 149, hiding it without touching markers 3 and 5.
  cv::Mat apart = cut(s, 2.5, 5.5);  // columns 3, 4 and 5, with 4 painted over
  cv::rectangle(apart,
                cv::Rect(static_cast<int>(COLUMN_PITCH), 0, static_cast<int>(COLUMN_PITCH), apart.rows),
                cv::Scalar::all(255), cv::FILLED);
  struct Case {
    std::string name;
    cv::Mat image;
    std::vector<std::string> book;
    std::string message;
  };
  // The places in the messages follow from the cuts. Cutting from 2 leaves column 3 as the first
  // whole one: 600 + 3 lies at 12.06 m and 2500 + 3 at 50.06 m. Cutting from 6 leaves 235007, at
  // 4700.14 m.
  const std::vector<Case> cases = {
      {"one column", cut(s, 6.5, 7.5), {"--new"}, "只读出 1 列完整的码，且没有两列相邻"},
      {"two columns apart", apart, {"--new"}, "只读出 2 列完整的码，且没有两列相邻"},
      {"an old tape said to be new",
       cut(shot(SUB_OF_20), 2, 8),
       {"--new"},
       "照片上的刻度是 1210 cm，新码带里没有这几列：请确认这是哪种码带；按刻度应为母码带终点 19.82–20.71 m "
       "的码带的 12.06 m"},
      {"an old tape given another parent",
       cut(shot(SUB_OF_100), 2, 8),
       {"--parent", "0", "20"},
       "照片上的刻度是 5010 cm，母码带 0–20 m 的码本里没有这几列：请核对母码带的终点；按刻度应为母码带终点 "
       "99.02–101.01 m 的码带的 50.06 m"},
      {"an old tape given another parent, too small for its labels",
       turned(cut(shot(SUB_OF_100), 2, 8), 0, 0.6),
       {"--parent", "0", "20"},
       "不在母码带 0.0–20.0 m（码本 46）上"},
      {"new tape from 4700 m, too small for its labels: book 925 holds it too",
       turned(cut(shot(NEW_FROM_4700), 6, 14), 4, 0.7),
       {"--new"},
       "符合新码带，但也符合别处：新码带或码本 700 的旧码带（母码带终点 4879.04–4893.01 m）的 4700.14 m "
       "处；码本 925 "
       "的旧码带"},
      {"no tape at all",
       cv::Mat(200, 400, CV_8UC3, cv::Scalar::all(255)),
       {"--new"},
       "照片中没有找到码带上的码"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult result = locate(c.image, c.book);
    EXPECT_EQ(result.exit_code, 1);
    // A refusal must leave standard output empty, so no partial place can be taken for an answer;
    // the reason goes to standard error.
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
}

}  // namespace
