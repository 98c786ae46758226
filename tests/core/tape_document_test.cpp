/*
 * Checks the HTML page written for a tape: its fixed text, the scale of ticks and labels, and what
 * happens to the file when writing fails. A layout carries the column count, the first label and
 * the last tick, and the last tick comes from one of two rules that disagree at some lengths. The
 * fixture gives each test a fresh folder, writes a page there and reads it back, and the tick
 * parser picks the scale out of the text. A successful write prints a message to standard output,
 * so tests capture that output around the calls.
 */
#include "tape_document.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "code_folder.h"
#include "failures.h"
#include "tape_geometry.h"

namespace tape {
namespace {

namespace fs = std::filesystem;

// A last tick candidate far beyond any frame here, so that only the frame's edge limits the ticks.
constexpr std::int64_t FAR_CANDIDATE = 195720;

DocumentLayout by_quotient(std::int64_t length, std::int64_t first_label = 0) {
  return {length, first_label, last_tick_by_quotient(length)};
}

DocumentLayout by_position(std::int64_t length, std::int64_t first_label = 0) {
  return {length, first_label, last_tick_by_position(length, FAR_CANDIDATE)};
}

// Binary mode keeps line ends as they are on disk, which the byte-for-byte comparison depends on.
// A file that cannot be opened reads as empty text.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The folder is created in SetUp and released in TearDown, so dir_ is valid just between the two.
class TapeDocumentTest : public testing::Test {
 protected:
  // A folder of this process's own: the same test may run in two processes at once (as under Wine, once for
  // each code page).
  void SetUp() override {
    folder_.emplace("tape_document_test");
    dir_ = folder_->path();
  }
  void TearDown() override { folder_.reset(); }

  // Repeated calls within one test replace the same tape.html, so an earlier page survives in its
  // returned text alone.
  std::string write(const DocumentLayout& layout, std::string_view markup = "") {
    const fs::path out = dir_ / "tape.html";
    save_svg_to_html(markup, out, layout);
    return testing_support::read_document(out);
  }

  // Directory iteration has no fixed order; the callers compare against at most one name, so the
  // list is left unsorted.
  std::vector<std::string> folder_entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    return names;
  }

  std::optional<testing_support::TempFolder> folder_;
  fs::path dir_;
};

// Positions stay as text so that tests compare the printed digits themselves, with no second
// rounding through a double.
struct Tick {
  std::string mark;  // left of the tick mark, as written
  std::string label_left;
  std::string label;
};

// A mark counts only when its label follows on the next line, so a change to that markup shows up
// as missing ticks. The fields are copied out of the page, which may therefore be a temporary.
std::vector<Tick> ticks_of(const std::string& page) {
  static const std::regex pattern(
      "<div class=\"line\" style=\"left: ([^\"]*)px;\"></div>\n"
      "<div class=\"scale-value\" style=\"left: ([^\"]*)px;\">([^<]*)</div>\n");
  std::vector<Tick> ticks;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), pattern); it != std::sregex_iterator();
       ++it) {
    ticks.push_back({(*it)[1], (*it)[2], (*it)[3]});
  }
  return ticks;
}

TEST_F(TapeDocumentTest, OneColumnPageMatchesTheTemplateByteForByte) {
  std::string expected = read_text(fs::path(TAPE_TEST_DATA_DIR) / "page_template.txt");
  // Replaces the first occurrence of a placeholder. The assertion leaves this lambda alone, so the
  // test goes on and also fails at the page comparison.
  const auto fill = [&](const std::string& placeholder, const std::string& value) {
    const auto at = expected.find(placeholder);
    ASSERT_NE(at, std::string::npos) << placeholder;
    expected.replace(at, placeholder.size(), value);
  };
  const std::string markup = "<svg width=\"1\"></svg>\n<svg width=\"2\"></svg>\n";
  fill("{outer_container_width}", "75.65011820330969");
  fill("{length}", "1");
  fill("{svg_content}", markup);
  // Ticks are 189.125 px apart and a one-column frame is 75.65 px wide, so just tick 0 fits. Its
  // label sits 3 px to the right of the mark.
  fill("{tick_mark_html}",
       "<div class=\"line\" style=\"left: 0.0px;\"></div>\n"
       "<div class=\"scale-value\" style=\"left: 3.0px;\">0</div>\n");
  testing::internal::CaptureStdout();
  const std::string page = write(by_quotient(1), markup);
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(page, expected);
  EXPECT_EQ(page.front(), '\n');
  EXPECT_EQ(page.substr(page.size() - 5), "\n    ");
  EXPECT_EQ(output, "html 文件已保存至" + (dir_ / "tape.html").string() + "\n");
}

// A tick falls on every 2.5 columns, so at lengths such as 1075 the last one should meet the right
// edge. There the quotient rule stops at tick 429 while the position rule keeps tick 430, whose
// rounded position equals the frame width. At length 10 both rules keep the edge tick.
TEST_F(TapeDocumentTest, TickRulesFollowTheExactQuotientOrTheFrameEdge) {
  const struct {
    std::int64_t length;
    const char* width;
    std::int64_t old_ticks;
    const char* old_last;
    std::int64_t new_ticks;
    const char* new_last;
    const char* new_last_label_left;
  } cases[] = {
      {1, "75.65011820330969", 1, "0.0", 1, "0.0", "3.0"},
      {2, "151.3002364066194", 1, "0.0", 1, "0.0", "3.0"},
      {3, "226.9503546099291", 2, "189.1252955082742", 2, "189.1252955082742", "192.1252955082742"},
      {5, "378.2505910165484", 3, "378.2505910165484", 3, "378.2505910165484", "381.2505910165484"},
      {10, "756.5011820330969", 5, "756.5011820330968", 5, "756.5011820330968", "759.5011820330968"},
      {1075, "81323.87706855791", 430, "81134.75177304963", 431, "81323.87706855791", "81326.87706855791"},
      {2500, "189125.2955082742", 1000, "188936.17021276592", 1001, "189125.2955082742", "189128.2955082742"},
      {5000, "378250.59101654845", 2001, "378250.5910165484", 2001, "378250.5910165484", "378253.5910165484"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    testing::internal::CaptureStdout();
    const std::string old_page = write(by_quotient(c.length));
    const std::string new_page = write(by_position(c.length));
    testing::internal::GetCapturedStdout();
    EXPECT_NE(old_page.find(std::string("width: ") + c.width + "px; /*"), std::string::npos);
    // The grid column is three quarters of the frame's 75.65 px per column, so the two widths must
    // not be expected to match.
    EXPECT_NE(old_page.find("repeat(" + std::to_string(c.length) + ", 56.73758865248227px)"),
              std::string::npos);
    const auto old_ticks = ticks_of(old_page);
    const auto new_ticks = ticks_of(new_page);
    // Stops the test on a wrong count, because back() below is undefined on an empty list.
    ASSERT_EQ(static_cast<std::int64_t>(old_ticks.size()), c.old_ticks);
    ASSERT_EQ(static_cast<std::int64_t>(new_ticks.size()), c.new_ticks);
    EXPECT_EQ(old_ticks.back().mark, c.old_last);
    EXPECT_EQ(new_ticks.back().mark, c.new_last);
    EXPECT_EQ(new_ticks.back().label_left, c.new_last_label_left);
    // Ticks are numbered from 0, so the count is the last tick plus one.
    EXPECT_EQ(last_tick_by_quotient(c.length) + 1, c.old_ticks);
    EXPECT_EQ(last_tick_by_position(c.length, FAR_CANDIDATE) + 1, c.new_ticks);
  }
}

TEST(LastTick, RulesDifferOnlyWhereTheNextTickRoundsOntoTheRightEdge) {
  int differing = 0;
  for (std::int64_t length = 1; length <= 20000; ++length) {
    const std::int64_t by_quotient = last_tick_by_quotient(length);
    const std::int64_t by_position = last_tick_by_position(length, FAR_CANDIDATE);
    if (by_position != by_quotient) {
      ++differing;
      EXPECT_EQ(by_position, by_quotient + 1) << length;
      // Exact equality of doubles is intended: the rules part precisely where the rounded product
      // equals the frame width, and a tolerance would hide that.
      EXPECT_EQ(static_cast<double>(by_position) * TICK_INTERVAL_PX, frame_width(length)) << length;
    }
  }
  // A tick can meet the edge just at multiples of 5 columns, 4000 of these lengths; the count pins
  // how many of them the two rules treat differently.
  EXPECT_EQ(differing, 249);
}

// The frame of 5000 columns has room for tick 2000, so the result 1999 comes from the candidate
// limit and not from the edge.
TEST(LastTick, PositionRuleStopsAtItsLastCandidate) {
  EXPECT_EQ(last_tick_by_position(5000, 1999), 1999);
  EXPECT_EQ(last_tick_by_position(2500, 1000), 1000);  // the tick on the right edge is the last candidate
  EXPECT_EQ(last_tick_by_position(2500, 999), 999);
}

// Ten columns hold ticks 0 to 4, so the last label is 1235 + 4 * 5 = 1255. The first label need
// not be a multiple of 5.
TEST_F(TapeDocumentTest, LabelsRiseByFiveCentimetresFromTheFirstLabel) {
  testing::internal::CaptureStdout();
  const auto ticks = ticks_of(write(by_quotient(10, 1235)));
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(ticks.size(), 5u);
  EXPECT_EQ(ticks[0].label, "1235");
  EXPECT_EQ(ticks[1].label, "1240");
  EXPECT_EQ(ticks[4].label, "1255");
}

TEST_F(TapeDocumentTest, EmptyMarkupStillMakesACompletePage) {
  testing::internal::CaptureStdout();
  const std::string page = write(by_quotient(4));
  testing::internal::GetCapturedStdout();
  EXPECT_NE(page.find("id=\"outerContainer\">\n             \n        </div>"), std::string::npos);
  EXPECT_NE(page.find("</html>\n    "), std::string::npos);
}

TEST_F(TapeDocumentTest, MissingFolderFailsNamingThePathAndWritesNothing) {
  const fs::path out = dir_ / "missing" / "tape.html";
  testing::internal::CaptureStdout();
  try {
    save_svg_to_html("", out, by_quotient(1));
    ADD_FAILURE() << "no failure";
  } catch (const GeneralFailure& e) {
    EXPECT_NE(std::string(e.what()).find(out.string()), std::string::npos) << e.what();
  }
  // Read after the try block so that capturing ends whether or not the call threw; a failed save
  // must not announce a saved file.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(folder_entries().empty());
}

TEST_F(TapeDocumentTest, FailureWhileWritingKeepsTheEarlierDocumentAndLeavesNoTemporary) {
  const fs::path out = dir_ / "tape.html";
  // The temporary stream closes at the end of this statement, so the earlier text is on disk
  // before the next write starts.
  std::ofstream(out) << "earlier document";
  testing::internal::CaptureStdout();
  EXPECT_THROW(write_tape_document(out, by_quotient(3),
                                   [](DocumentSink& sink) {
                                     sink.write(std::string(3 << 20, 'x'));  // past the buffer, onto the disk
                                     throw GeneralFailure("码文件损坏");
                                   }),
               GeneralFailure);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(read_text(out), "earlier document");
  EXPECT_EQ(folder_entries(), std::vector<std::string>{"tape.html"});
}

TEST_F(TapeDocumentTest, DocumentGetsThePermissionsOfAPlainlyCreatedFile) {
  // umask can be read only by setting it, so it is set to 0 and put back at once. The mask belongs
  // to the whole process, so nothing should create files between the two calls.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  testing::internal::CaptureStdout();
  write(by_quotient(1));
  testing::internal::GetCapturedStdout();
  const auto perms = fs::status(dir_ / "tape.html").permissions();
  // With a mask of 022 the document must have mode 0644; one left with the owner-only 0600 usual
  // for temporary files would fail here.
  EXPECT_EQ(static_cast<mode_t>(perms) & 0777, 0666 & ~mask);
}

// The pieces must appear in the order they were sent with nothing added between them, and the
// scale must follow the closed grid.
TEST_F(TapeDocumentTest, StreamedDrawingsLandBetweenTheGridAndTheScale) {
  testing::internal::CaptureStdout();
  const fs::path out = dir_ / "streamed.html";
  write_tape_document(out, by_position(2), [](DocumentSink& sink) {
    for (const char* piece : {"<svg>1</svg>\n", "<svg>2</svg>\n", "<svg>3</svg>\n", "<svg>4</svg>\n"})
      sink.write(piece);
  });
  testing::internal::GetCapturedStdout();
  EXPECT_NE(testing_support::read_document(out).find(
                "            <svg>1</svg>\n<svg>2</svg>\n<svg>3</svg>\n<svg>4</svg>\n \n        </div>\n"
                "        <div class=\"line\""),
            std::string::npos);
}

}  // namespace
}  // namespace tape
