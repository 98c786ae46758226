// make_code_pages: every page, once through the code image pipeline, draws exactly the DICT_6X6_1000 marker
// of its code number in one grid cell, and the page's svg holds only numbers the pipeline rescales. The tool
// runs as a separate process, as the build runs it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <opencv2/aruco.hpp>
#include <opencv2/core.hpp>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "code_pipeline.h"

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

namespace {

namespace fs = std::filesystem;

constexpr int GRID = 8;                        // cells per side: one border cell, six bits, one border cell
constexpr double CELL = tape::subtract_value;  // one cell after scaling
constexpr double CELL_TOLERANCE = 1e-3;        // in cells; the 4-decimal shift rounds by under 1e-5 cells
const std::string CELL_SIZE = "56.73758865248227";  // the scaled 320, 400 and 420: the size of one grid item

std::string read_bytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file) << "cannot open " << path;
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
 public:
  TempDir() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    do {
      path_ = fs::temp_directory_path() / ("code_pages_test_" + std::to_string(random()));
    } while (!fs::create_directory(path_));
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

struct RunResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

std::string shell_quoted(const std::string& text) {
#if defined(_WIN32)
  return '"' + text + '"';
#else
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
#endif
}

// Runs make_code_pages with `args`; its standard output and error land in files inside `scratch`.
RunResult run_tool(const std::vector<std::string>& args, const fs::path& scratch) {
  const fs::path out = scratch / "stdout.txt";
  const fs::path err = scratch / "stderr.txt";
  std::string command = shell_quoted(fs::path(TAPE_MAKE_CODE_PAGES).make_preferred().string());
  for (const std::string& arg : args) command += ' ' + shell_quoted(arg);
  command += " >" + shell_quoted(out.string()) + " 2>" + shell_quoted(err.string());
#if defined(_WIN32)
  command = '"' + command + '"';  // cmd /c takes off the outer quotes, leaving every quoted word as it was
#endif
  const int status = std::system(command.c_str());
  RunResult result;
#if defined(_WIN32)
  result.exit_code = status;
#else
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  result.out = read_bytes(out);
  result.err = read_bytes(err);
#if defined(_WIN32)
  // The C runtime ends the lines it writes to a file in CR LF.
  for (std::string* text : {&result.out, &result.err}) {
    std::string lines;
    for (std::size_t i = 0; i < text->size(); ++i) {
      if ((*text)[i] != '\r' || i + 1 >= text->size() || (*text)[i + 1] != '\n') lines += (*text)[i];
    }
    *text = std::move(lines);
  }
#endif
  fs::remove(out);
  fs::remove(err);
  return result;
}

// name -> value of every name="value" attribute in one start tag.
std::map<std::string, std::string> attributes(const std::string& tag) {
  static const std::regex attribute(R"re(([A-Za-z_:][-\w:.]*)="([^"]*)")re");
  std::map<std::string, std::string> result;
  for (auto it = std::sregex_iterator(tag.begin(), tag.end(), attribute); it != std::sregex_iterator();
       ++it) {
    result[(*it)[1]] = (*it)[2];
  }
  return result;
}

// The whole number of cells that `value` spans, or -1 when it is not (close to) a whole number of cells.
int cells(const std::string& value) {
  std::size_t used = 0;
  double number = 0;
  try {
    number = std::stod(value, &used);
  } catch (const std::exception&) {
    return -1;
  }
  if (used != value.size()) return -1;
  const double in_cells = number / CELL;
  const double whole = std::round(in_cells);
  return std::abs(in_cells - whole) <= CELL_TOLERANCE ? static_cast<int>(whole) : -1;
}

enum class Paint { none, black, white };

struct Raster {
  Paint cell[GRID][GRID] = {};
  std::vector<std::string> faults;  // anything that is not a rect painting whole cells inside the grid
};

// Paints the rects of a processed drawing, in document order, onto the 8x8 cell grid whose top-left corner is
// at 0,0 (the shift moved the marker's corner there).
Raster rasterise(const std::string& markup) {
  Raster raster;
  static const std::regex element(R"re(<\s*([A-Za-z][-\w:]*)([^>]*)>)re");
  for (auto it = std::sregex_iterator(markup.begin(), markup.end(), element); it != std::sregex_iterator();
       ++it) {
    const std::string name = (*it)[1];
    if (name == "svg") continue;
    if (name != "rect") {
      raster.faults.push_back("unexpected element <" + name + ">");
      continue;
    }
    auto attrs = attributes((*it)[2]);
    const int x = cells(attrs["x"]), y = cells(attrs["y"]);
    const int width = cells(attrs["width"]), height = cells(attrs["height"]);
    const std::string& fill = attrs["fill"];
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > GRID || y + height > GRID ||
        (fill != "black" && fill != "white")) {
      raster.faults.push_back("rect off the cell grid: " + it->str());
      continue;
    }
    for (int row = y; row < y + height; ++row) {
      for (int col = x; col < x + width; ++col)
        raster.cell[row][col] = fill == "black" ? Paint::black : Paint::white;
    }
  }
  return raster;
}

// The marker as OpenCV draws it, one pixel per cell with its one-cell border: 0 black, 255 white.
cv::Mat marker_cells(int id) {
  cv::Mat image;
  cv::aruco::drawMarker(cv::aruco::getPredefinedDictionary(cv::aruco::DICT_6X6_1000), id, GRID, image, 1);
  return image;
}

// The pages of a default run (no --count), made once for the tests of this file.
class CodePagesTest : public ::testing::Test {
 protected:
  static constexpr int DEFAULT_COUNT = 999;

  static void SetUpTestSuite() {
    scratch_ = new TempDir();
    pages_ = scratch_->path() / "code_ims";
    const RunResult run = run_tool({pages_.string()}, scratch_->path());
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }
  static void TearDownTestSuite() {
    delete scratch_;
    scratch_ = nullptr;
  }
  static std::string page(int id) { return read_bytes(pages_ / ("im" + std::to_string(id) + ".html")); }

  static TempDir* scratch_;
  static fs::path pages_;
};

TempDir* CodePagesTest::scratch_ = nullptr;
fs::path CodePagesTest::pages_;

TEST_F(CodePagesTest, DefaultRunWritesPagesOneTo999AndNothingElse) {
  std::set<std::string> expected;
  for (int id = 1; id <= DEFAULT_COUNT; ++id) expected.insert("im" + std::to_string(id) + ".html");
  std::set<std::string> written;
  for (const auto& entry : fs::directory_iterator(pages_)) written.insert(entry.path().filename().string());
  EXPECT_EQ(written, expected);
}

TEST_F(CodePagesTest, EveryProcessedPageIsItsMarkerInOneGridCell) {
  for (int id = 1; id <= DEFAULT_COUNT; ++id) {
    SCOPED_TRACE("code " + std::to_string(id));
    const tape::ProcessedDrawing drawing = tape::process_page_bytes(page(id));
    ASSERT_EQ(drawing.svg_count, 1u);

    const std::smatch svg = [&] {
      std::smatch match;
      static const std::regex svg_tag(R"re(<svg\b([^>]*)>)re");
      EXPECT_TRUE(std::regex_search(drawing.markup, match, svg_tag)) << drawing.markup;
      return match;
    }();
    auto svg_attrs = attributes(svg[1]);
    EXPECT_EQ(svg_attrs["width"], CELL_SIZE);
    EXPECT_EQ(svg_attrs["height"], CELL_SIZE);
    EXPECT_EQ(svg_attrs[svg_attrs.count("viewbox") ? "viewbox" : "viewBox"],
              "0 0 " + CELL_SIZE + " " + CELL_SIZE);

    const Raster raster = rasterise(drawing.markup);
    EXPECT_TRUE(raster.faults.empty()) << ::testing::PrintToString(raster.faults);
    const cv::Mat marker = marker_cells(id);
    std::string wrong;
    for (int row = 0; row < GRID; ++row) {
      for (int col = 0; col < GRID; ++col) {
        const Paint expected = marker.at<unsigned char>(row, col) == 0 ? Paint::black : Paint::white;
        if (raster.cell[row][col] != expected) {
          wrong += " (" + std::to_string(row) + "," + std::to_string(col) + ")";
        }
      }
    }
    EXPECT_EQ(wrong, "") << "cells (row,col) that differ from the marker\n" << drawing.markup;
    if (HasFailure()) return;  // one page shows the fault; the other 998 would bury it
  }
}

TEST_F(CodePagesTest, SvgHoldsOnlyNumbersTheScaleTableMaps) {
  const std::set<std::string> mapped = {"0",   "40",  "80",  "120", "160", "200",
                                        "240", "280", "320", "400", "420"};
  // The caption is dropped by the pipeline and the namespace is a URL, not a drawing number.
  static const std::regex ignored(R"re(<text\b[^>]*>[^<]*</text>|xmlns="[^"]*")re");
  // A word in the pipeline's sense; "." joins too, so a decimal such as 0.40 shows as one (unmapped) word.
  static const std::regex word(R"re([A-Za-z0-9_.]+)re");
  for (int id = 1; id <= DEFAULT_COUNT; ++id) {
    SCOPED_TRACE("code " + std::to_string(id));
    const std::string bytes = page(id);
    const std::size_t begin = bytes.find("<svg");
    const std::size_t end = bytes.find("</svg>");
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    ASSERT_EQ(bytes.find("<svg", begin + 1), std::string::npos) << "more than one svg";
    const std::string svg = std::regex_replace(bytes.substr(begin, end - begin), ignored, "");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), word); it != std::sregex_iterator(); ++it) {
      const std::string token = it->str();
      if (token.find_first_of("0123456789") == std::string::npos) continue;
      EXPECT_TRUE(mapped.count(token)) << "unmapped number \"" << token << "\" in\n" << svg;
    }
    if (HasFailure()) return;  // one page shows the fault; the other 998 would bury it
  }
}

TEST_F(CodePagesTest, PagesAreSmallUtf8Html5Documents) {
  for (int id : {1, 999}) {
    SCOPED_TRACE("code " + std::to_string(id));
    const std::string bytes = page(id);
    EXPECT_TRUE(bytes.starts_with("<!DOCTYPE html>\n")) << bytes;
    EXPECT_NE(bytes.find("<meta charset=\"UTF-8\">"), std::string::npos) << bytes;
    EXPECT_TRUE(bytes.ends_with("</html>\n")) << bytes;
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
    EXPECT_NE(bytes.find(">" + std::to_string(id) + "</text>"), std::string::npos) << "caption missing";
  }
}

TEST(MakeCodePagesCli, HelpPrintsUsageAndSucceeds) {
  const TempDir scratch;
  const RunResult run = run_tool({"--help"}, scratch.path());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.out.find("用法: make_code_pages [选项] DIR"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
}

TEST(MakeCodePagesCli, CountSetsHowManyPagesAndMakesMissingFolders) {
  struct Case {
    int count;
    std::string folder;
  };
  for (const Case& c : {Case{1, "one"}, Case{3, "nested/deeper"}, Case{999, "all"}}) {
    SCOPED_TRACE("--count " + std::to_string(c.count) + " into " + c.folder);
    const TempDir scratch;
    const fs::path folder = scratch.path() / c.folder;
    const RunResult run = run_tool({folder.string(), "--count", std::to_string(c.count)}, scratch.path());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), c.count);
    EXPECT_TRUE(fs::exists(folder / ("im" + std::to_string(c.count) + ".html")));
    EXPECT_FALSE(fs::exists(folder / "im0.html"));
  }
}

TEST(MakeCodePagesCli, BadArgumentsSayWhatIsWrongWithTheUsageExitWith2AndWriteNothing) {
  struct Case {
    std::vector<std::string> args;  // "DIR" stands for the output folder
    std::string message;            // the first line; "DIR" in it stands for the folder too
  };
  const std::string out_of_range =
      "命令行无效: --count 的值无效: 应为 1 到 999 之间的整数（十进制），而不是 ";
  const std::vector<Case> cases = {
      {{}, "命令行无效: 缺少 DIR（码图文件夹）"},
      {{"DIR", "--count", "1000"}, out_of_range + "'1000'"},
      {{"DIR", "--count", "0"}, out_of_range + "'0'"},
      {{"DIR", "--count", "-5"}, out_of_range + "'-5'"},
      {{"DIR", "--count", "12x"}, out_of_range + "'12x'"},
      {{"DIR", "--count", "0x10"}, out_of_range + "'0x10'"},
      {{"DIR", "--count"}, "命令行无效: --count 后面缺少 N"},
      {{"DIR", "--colour"}, "命令行无效: 不认识的选项: --colour"},
      {{"DIR", "DIR"}, "命令行无效: 多余的参数: DIR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("args: " + ::testing::PrintToString(c.args));
    const TempDir scratch;
    const fs::path folder = scratch.path() / "pages";
    std::vector<std::string> args = c.args;
    for (std::string& arg : args) {
      if (arg == "DIR") arg = folder.string();
    }
    std::string message = c.message;
    if (message.ends_with("DIR")) message = message.substr(0, message.size() - 3) + folder.string();
    const RunResult run = run_tool(args, scratch.path());
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, message + "\n用法: make_code_pages DIR [--count N]\n详见 make_code_pages --help\n");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(folder));
  }
}

// "010" is ten pages, not eight: whole numbers are decimal.
TEST(MakeCodePagesCli, CountIsDecimal) {
  const TempDir scratch;
  const fs::path folder = scratch.path() / "pages";
  const RunResult run = run_tool({folder.string(), "--count", "010"}, scratch.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 10);
}

}  // namespace
