// Repair from photos as a technician runs it with tapegen: photos of damaged tape located, the piece made as
// the laid tape's own kind, its print file read back before it is kept; and the refusals of photos that name
// no one place or show nothing to repair.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app_folders.h"
#include "code_folder.h"
#include "paper.h"
#include "photo_repair.h"
#include "tape_arithmetic.h"
#include "tape_layouts.h"
#include "tape_photos.h"
#include "tapegen.h"

namespace tape {
namespace {

namespace fs = std::filesystem;
using testing_support::read_text;
using testing_support::TempFolder;

const fs::path BUILD_PAGES = fs::path(TAPE_BIN_DIR) / "code_ims";

struct Outcome {
  int status;
  std::string out;
  std::string err;
  std::string progress;  // standard output
};

class RepairTest : public testing::Test {
 protected:
  Outcome run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    testing::internal::CaptureStdout();
    const int status = cli::run_tapegen(args, folder_.path(), out, err);
    const std::string progress = testing::internal::GetCapturedStdout();
    return {status, out.str(), err.str(), progress};
  }

  // A photo of columns [first, first + count) of book `book`, the columns at `torn` (counted from `first`)
  // smudged, taken at a slant.
  std::string photo(std::int32_t book, std::int64_t first, std::int64_t count, const std::vector<int>& torn,
                    const test_photos::Camera& camera) {
    test_photos::DrawnTape tape = test_photos::draw_tape(code_rows_slice(book, first, count), 8);
    for (const int column : torn) test_photos::tear(tape, column, test_photos::Tear::smudge, 7);
    const fs::path path = folder_.path() / ("photo" + std::to_string(photos_++) + ".jpg");
    cv::imwrite(path.string(), test_photos::photograph(tape, camera).image);
    return path.string();
  }

  TempFolder folder_{"repair_test"};
  int photos_ = 0;
};

// The cells of a tape document in grid order (the top row, then the bottom row), as written.
std::vector<std::string> cells(const std::string& document) {
  std::vector<std::string> found;
  static const std::regex svg("<svg[^]*?</svg>");
  for (auto it = std::sregex_iterator(document.begin(), document.end(), svg); it != std::sregex_iterator();
       ++it) {
    found.push_back(it->str());
  }
  return found;
}

// Column `column`'s two cells in a document of `length` columns.
std::pair<std::string, std::string> column_cells(const std::vector<std::string>& cells, std::int64_t length,
                                                 std::int64_t column) {
  return {cells.at(static_cast<std::size_t>(column)), cells.at(static_cast<std::size_t>(length + column))};
}

std::int64_t json_number(const std::string& json, const std::string& key) {
  const std::regex pattern("\"" + key + "\": ([-0-9.]+)");
  std::smatch match;
  if (!std::regex_search(json, match, pattern)) throw std::runtime_error("no " + key + " in " + json);
  return std::stoll(match[1]);
}

std::vector<std::string> json_files(const std::string& json) {
  std::vector<std::string> files;
  static const std::regex file("\"([^\"]*\\.(html|pdf))\"");
  for (auto it = std::sregex_iterator(json.begin(), json.end(), file); it != std::sregex_iterator(); ++it) {
    files.push_back((*it)[1]);
  }
  return files;
}

TEST_F(RepairTest, PiecesOfTornPhotosHoldTheLaidTapesCellsAndReadBack) {
  struct Case {
    std::string name;
    std::int32_t book;
    std::vector<std::string> laid;  // the tapegen command of the laid tape
    std::int64_t laid_first;        // its first column
    std::int64_t first;             // the photo's first column
    std::vector<int> torn;
    test_photos::Camera camera;
    std::vector<std::string> hint;
    std::string paper;
  };
  const std::vector<Case> cases = {
      {"new tape at 2000 m, two columns torn, 17 degrees, 20 % keystone, JPEG 60",
       700,
       {"new", "2000", "2000.5"},
       100000,
       100004,
       {5, 6},
       test_photos::camera(17, 0.2, false, 1, 4, 0.3, 60, 3),
       {"--new"},
       "a4"},
      {"old tape 0-20 m, three columns torn, upside down, 30 % keystone",
       46,
       {"old", "0", "20"},
       0,
       300,
       {6, 7, 8},
       test_photos::camera(190, 0.3, false, 0.8, 3, 0.2, 60, 5),
       {"--parent", "0", "20"},
       "roll:60x1000"},
      {"old tape 0-20 m found in every book, five columns torn, the slant across",
       46,
       {"old", "0", "20"},
       0,
       520,
       {4, 5, 6, 7, 8},
       test_photos::camera(-35, 0.25, true, 1, 2, 0.1, 60, 9),
       {},
       "a3"},
      {"new tape at 2000 m on a roll a metre wide and five long, of which only the strip is read back",
       700,
       {"new", "2000", "2000.5"},
       100000,
       100004,
       {5, 6},
       test_photos::camera(-8, 0.15, false, 1, 3, 0.2, 60, 4),
       {"--new"},
       "roll:1000x5080"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path laid = folder_.path() / ("laid_" + c.name.substr(0, 3));
    std::vector<std::string> laid_args = c.laid;
    laid_args.insert(laid_args.end(), {"--codes", BUILD_PAGES.string(), "--out", laid.string()});
    ASSERT_EQ(run(laid_args).status, 0);
    const std::vector<std::string> laid_cells = cells(read_text(*fs::directory_iterator(laid)));

    std::vector<std::string> args = {
        "repair", photo(c.book, c.first, 16, c.torn, c.camera), "--json", "--codes", BUILD_PAGES.string(),
        "--out",  (folder_.path() / "pieces").string(),         "--pdf",  c.paper};
    args.insert(args.end(), c.hint.begin(), c.hint.end());
    const Outcome r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json_number(r.out, "book_codes"), c.book);
    EXPECT_EQ(json_number(r.out, "first_column"), c.first);
    EXPECT_EQ(json_number(r.out, "last_column"), c.first + 15);
    const std::int64_t piece_first = json_number(r.out, "piece_first_column");
    const std::int64_t piece_last = json_number(r.out, "piece_last_column");
    // Two columns each side of the damage, then on to where the laid tape's ticks stand (every 10 cm from
    // 0 m: every fifth column).
    EXPECT_EQ(piece_first, (c.first + c.torn.front() - 2) / 5 * 5);
    EXPECT_EQ(piece_last + 1, (c.first + c.torn.back() + 3 + 4) / 5 * 5);
    EXPECT_EQ(json_number(r.out, "read_back_columns"), piece_last - piece_first + 1);
    const std::vector<std::string> files = json_files(r.out);
    ASSERT_EQ(files.size(), 2u) << r.out;
    const std::vector<std::string> piece_cells = cells(read_text(files[0]));
    const std::int64_t length = piece_last - piece_first + 1;
    ASSERT_EQ(static_cast<std::int64_t>(piece_cells.size()), 2 * length);
    const auto laid_length = static_cast<std::int64_t>(laid_cells.size() / 2);
    for (std::int64_t k = 0; k < length; ++k) {
      EXPECT_EQ(column_cells(piece_cells, length, k),
                column_cells(laid_cells, laid_length, piece_first + k - c.laid_first))
          << "column " << piece_first + k;
    }
    EXPECT_TRUE(fs::exists(files[1]));
    // Its ticks stand where the laid tape's do and read the same numbers.
    const std::vector<std::int64_t> laid_labels =
        testing_support::document_labels(read_text(*fs::directory_iterator(laid)));
    const std::vector<std::int64_t> piece_labels = testing_support::document_labels(read_text(files[0]));
    ASSERT_FALSE(piece_labels.empty());
    for (std::size_t i = 0; i < piece_labels.size(); ++i) {
      const std::int64_t from_laid_start =
          2 * (piece_first - c.laid_first) + 5 * static_cast<std::int64_t>(i);
      ASSERT_EQ(from_laid_start % 5, 0) << "tick " << i;
      EXPECT_EQ(piece_labels[i], laid_labels.at(static_cast<std::size_t>(from_laid_start / 5)))
          << "tick " << i;
    }
  }
}

TEST_F(RepairTest, PhotosThatNameNoOnePlaceOrShowNoDamageAreRefused) {
  const test_photos::Camera plain = test_photos::camera(5, 0.1, false, 0.5, 2, 0, 0, 1);
  struct Case {
    std::string name;
    std::vector<std::string> args;
    int status;
    std::string says;
  };
  const std::string blank = (folder_.path() / "blank.png").string();
  cv::imwrite(blank, cv::Mat(300, 600, CV_8UC1, cv::Scalar(255)));
  const std::vector<Case> cases = {
      {"no tape at all", {"locate", blank}, 1, "照片定位失败: 照片 " + blank + ": "},
      {"one column", {"locate", photo(700, 100, 1, {}, plain), "--new"}, 1, "没有两列相邻"},
      {"nothing torn",
       {"repair", photo(700, 100, 12, {}, plain), "--new", "--codes", BUILD_PAGES.string()},
       1,
       "没有要修复的列"},
      {"a parent end typed a metre wrong",
       {"locate", photo(46, 300, 12, {5}, plain), "--parent", "0", "21"},
       1,
       "请核对母码带的起点和终点"},
      {"photos of two tapes",
       {"locate", photo(700, 100, 12, {5}, plain), photo(46, 100, 12, {5}, plain)},
       1,
       "照片不是同一条码带"},
      {"a negative margin",
       {"repair", photo(700, 100, 12, {5}, plain), "--margin", "-1"},
       2,
       "命令行无效: --margin 的值无效: 应为 0 到 50 之间的整数（十进制），而不是 '-1'\n用法: tapegen "
       "repair "},
      // A margin that would overflow the column arithmetic is refused before any of it.
      {"a margin of 2^63 - 1",
       {"repair", photo(700, 100, 12, {5}, plain), "--margin", "9223372036854775807"},
       2,
       "命令行无效: --margin 的值无效: 应为 0 到 50 之间的整数（十进制），而不是 '9223372036854775807'"},
      {"a margin of 20 digits",
       {"repair", photo(700, 100, 12, {5}, plain), "--margin", "99999999999999999999"},
       2,
       "应为 0 到 50 之间的整数（十进制），而不是 '99999999999999999999'"},
      {"a margin of 51", {"repair", photo(700, 100, 12, {5}, plain), "--margin", "51"}, 2, "而不是 '51'"},
      {"--new with --parent",
       {"locate", photo(700, 100, 12, {5}, plain), "--new", "--parent", "0", "20"},
       2,
       "--new 和 --parent 不能同时使用"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(fs::exists(folder_.path() / "Vantrel" / "100.0_100.24.html"));
}

// What a repair says names the files where they go, never the hidden folder they are made in, and tells
// where to cut the laid tape; a margin is read in decimal; the steps are counted for the loading window.
TEST_F(RepairTest, ItNamesTheFilesWhereTheyGoAndWhereToCutTheLaidTape) {
  const std::string torn =
      photo(700, 100004, 16, {7, 8}, test_photos::camera(8, 0.1, false, 0.5, 2, 0, 70, 2));
  const fs::path pieces = folder_.path() / "修复片";
  const Outcome r = run({"repair", torn, "--new", "--codes", BUILD_PAGES.string(), "--out", pieces.string(),
                         "--margin", "010"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Ten columns each side of the damage, on to the laid tape's ticks (every 10 cm).
  EXPECT_NE(r.out.find("修复片: 第 100000 列至第 100024 列（2000.00–2000.50 m，25 列）\n"), std::string::npos)
      << r.out;
  EXPECT_NE(
      r.out.find("\n剪开原码带: 2000.00 m 处（1999.98 m 与 2000.00 m 两列之间的空隙中间）和 2000.50 m 处"
                 "（2000.48 m 与 2000.50 m 两列之间的空隙中间），取下其间的 25 列，换上修复片，切边对齐\n"
                 "修复片的刻度标签与原码带这一段的相同（2000.00–2000.50 m）\n"),
      std::string::npos)
      << r.out;
  EXPECT_NE(r.progress.find("html 文件已保存至" + (pieces / "2000.0_2000.5.html").string() + "\n"),
            std::string::npos)
      << r.progress;
  EXPECT_NE(r.progress.find("pdf 文件已保存至" + (pieces / "2000.0_2000.5.pdf").string() + "\n"),
            std::string::npos)
      << r.progress;
  EXPECT_EQ(r.progress.find(".repair-"), std::string::npos) << r.progress;

  // An output folder that is a file: the failure names it, as the user gave it.
  const fs::path a_file = folder_.path() / "a file";
  std::ofstream(a_file) << "not a folder";
  const Outcome refused =
      run({"repair", torn, "--new", "--codes", BUILD_PAGES.string(), "--out", a_file.string()});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "照片修复失败: 不是文件夹: " + a_file.string() + "\n");

  // Made in one step after another, each counted: the documents, the print file, the read-back.
  const TapeHint hint = testing_support::new_tape();
  const repair::Survey survey = repair::survey_photos({torn}, hint);
  AppFolders folders = folders_beside(folder_.path());
  folders.code_folder = BUILD_PAGES;
  JobProgress progress;
  testing::internal::CaptureStdout();
  (void)repair::make_piece(survey, hint, repair::propose_piece(survey.place, hint), print::parse_paper("a4"),
                           folders, &progress);
  testing::internal::GetCapturedStdout();
  for (const JobStep step : {JobStep::documents, JobStep::print_files, JobStep::read_back}) {
    EXPECT_EQ(progress.fraction(step), 1.0) << static_cast<int>(step);
  }
  EXPECT_EQ(progress.step(), JobStep::read_back);
  EXPECT_GT(progress.work(), 0);
}

// Code pages whose drawing of one code shows another marker: the piece's print file reads back wrong, so the
// repair fails naming the column, keeps nothing and leaves an earlier piece of the same name as it was.
TEST_F(RepairTest, APieceThatDoesNotReadBackIsNotKept) {
  const TempFolder wrong_pages("repair_wrong_pages");
  fs::copy(BUILD_PAGES, wrong_pages.path(), fs::copy_options::recursive);
  const CodeRows rows = code_rows_slice(700, 100004, 16);
  const std::int32_t damaged = rows.row1[8];
  const std::int32_t other = damaged == 1 ? 2 : 1;
  // Removed first: MinGW's copy_file refuses to overwrite whatever the options say.
  const fs::path damaged_page = wrong_pages.path() / ("im" + std::to_string(damaged) + ".html");
  fs::remove(damaged_page);
  fs::copy_file(wrong_pages.path() / ("im" + std::to_string(other) + ".html"), damaged_page);
  const fs::path out = folder_.path() / "pieces";
  fs::create_directories(out);
  std::ofstream(out / "2000.1_2000.3.html") << "an earlier piece";
  const Outcome r =
      run({"repair", photo(700, 100004, 16, {6, 7}, test_photos::camera(8, 0.15, false, 0.5, 2, 0, 60, 4)),
           "--new", "--codes", wrong_pages.path().string(), "--out", out.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("照片修复失败: 打印文件 "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("应为码 " + std::to_string(damaged) + "，却读成码 " + std::to_string(other)),
            std::string::npos)
      << r.err;
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(out)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"2000.1_2000.3.html"});
  EXPECT_EQ(read_text(out / "2000.1_2000.3.html"), "an earlier piece");
}

// A code page of the piece copied over another of its codes: the piece would print one drawing for two codes,
// so the repair refuses before anything is written, naming both pages.
TEST_F(RepairTest, APieceWhosePagesShareADrawingIsRefused) {
  const TempFolder copied_pages("repair_copied_pages");
  fs::copy(BUILD_PAGES, copied_pages.path(), fs::copy_options::recursive);
  // Column 6 is torn, so the piece holds both its codes.
  const CodeRows rows = code_rows_slice(700, 100004, 16);
  const std::int32_t low = std::min(rows.row1[6], rows.row2[6]);
  const std::int32_t high = std::max(rows.row1[6], rows.row2[6]);
  const fs::path overwritten = copied_pages.path() / ("im" + std::to_string(low) + ".html");
  fs::remove(overwritten);  // MinGW's copy_file refuses to overwrite whatever the options say
  fs::copy_file(copied_pages.path() / ("im" + std::to_string(high) + ".html"), overwritten);
  const fs::path out = folder_.path() / "pieces";
  const Outcome r =
      run({"repair", photo(700, 100004, 16, {6, 7}, test_photos::camera(8, 0.15, false, 0.5, 2, 0, 60, 4)),
           "--new", "--codes", copied_pages.path().string(), "--out", out.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "照片修复失败: im" + std::to_string(low) + ".html 与 im" + std::to_string(high) +
                       ".html 的图形相同\n");
  EXPECT_TRUE(!fs::exists(out) || fs::is_empty(out));
}

}  // namespace
}  // namespace tape
