/*
 * Runs tables of page bodies and number strings through the code page pipeline and compares the
 * resulting text exactly. The stages are checked one by one first: extraction of svg markup from a
 * page, replacement of number tokens, then the shift of x and y values. Later tests check the
 * stages joined together, on bytes in memory and then on pages written to a temporary folder.
 * Failures are compared by message text, so a change of wording or of reported position breaks
 * tests here.
 */
#include "code_pipeline.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "code_folder.h"
#include "failures.h"
#include "file_system.h"

namespace tape {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Puts the body inside a fixed page, so a table row holds just the part that matters. Tests that
// check byte positions pass their bytes without this wrapper, because its prefix would move each
// position.
std::string html_page(std::string_view body) {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>" + std::string(body) +
         "</body></html>\n";
}

// Runs the action and returns the text of the GeneralFailure it throws. If nothing is thrown, the
// test is marked failed but goes on with an empty string. An exception of another type is not
// caught here and leaves the helper.
std::string failure_message(const std::function<void()>& action) {
  try {
    action();
  } catch (const GeneralFailure& failure) {
    return failure.what();
  }
  ADD_FAILURE() << "no GeneralFailure thrown";
  return {};
}

// One page body with the markup and svg count expected from it. The views own nothing, so a row
// must refer to text that outlives it, as string literals do.
struct ExtractCase {
  std::string_view name;
  std::string_view body;
  std::string_view markup;
  std::size_t svg_count;
};

TEST(ExtractSvg, SerialisesEverySvgWithoutTextElements) {
  // In the expected markup each extracted svg ends with one newline. A nested svg appears inside
  // its parent and again on its own, so one outer and one inner svg count as 2. Removal of text
  // elements comes before counting, so an svg within a text element adds nothing. Childless svg
  // elements are written as self-closing, while an HTML div keeps its end tag. A greater-than sign
  // is escaped in attributes and ordinary text but stays raw inside an HTML style element.
  const ExtractCase cases[] = {
      {"caption removed", R"(<svg width="400"><rect x="40" y="40"/><text x="200" y="390">im12</text></svg>)",
       "<svg width=\"400\"><rect x=\"40\" y=\"40\"/></svg>\n", 1},
      {"no svg", "<p>nothing to draw</p>", "", 0},
      {"nested svg twice", R"(<svg id="a"><g><svg id="b"><rect/></svg></g></svg>)",
       "<svg id=\"a\"><g><svg id=\"b\"><rect/></svg></g></svg>\n<svg id=\"b\"><rect/></svg>\n", 2},
      {"document order at any depth", R"(<div><svg id="a"></svg></div><p><span><svg id="b"/></span></p>)",
       "<svg id=\"a\"/>\n<svg id=\"b\"/>\n", 2},
      {"svg inside text is removed with it", "<text><svg></svg></text><svg><text><svg/></text></svg>",
       "<svg/>\n", 1},
      {"svg names in their case",
       R"(<SVG viewbox="0 0 1 1" XLINK:HREF="#a"><LINEARGRADIENT gradientunits="u"/>)"
       R"(<clippath/><feGaussianBlur/><RECT X="1"/></SVG>)",
       "<svg viewBox=\"0 0 1 1\" xlink:href=\"#a\"><linearGradient gradientUnits=\"u\"/><clipPath/>"
       "<feGaussianBlur/><rect x=\"1\"/></svg>\n",
       1},
      {"html inside foreignObject", "<svg><foreignObject><p>a<br>b</p><div></div></foreignObject></svg>",
       "<svg><foreignObject><p>a<br>b</p><div></div></foreignObject></svg>\n", 1},
      {"escaping",
       R"(<svg><desc title="a&quot;b&lt;c&amp;d>e">1 &lt; 2 &amp;&amp; 3 &gt; 2 "q"</desc></svg>)",
       "<svg><desc title=\"a&quot;b&lt;c&amp;d&gt;e\">1 &lt; 2 &amp;&amp; 3 &gt; 2 \"q\"</desc></svg>\n", 1},
      {"raw text kept raw", "<svg><foreignObject><style>a > b {}</style></foreignObject></svg>",
       "<svg><foreignObject><style>a > b {}</style></foreignObject></svg>\n", 1},
      {"comments and white space kept", "<svg>\n  <!-- c -->\n  <g/>\n</svg>",
       "<svg>\n  <!-- c -->\n  <g/>\n</svg>\n", 1},
      {"attribute without value", "<svg data-a><rect/></svg>", "<svg data-a=\"\"><rect/></svg>\n", 1},
      {"CR LF and lone CR", "<svg>\r\n<g>\r</g>\r\r\n<title>a\r\nb</title></svg>",
       "<svg>\n<g>\n</g>\n\n<title>a\nb</title></svg>\n", 1},
      {"non-ASCII text", "<svg><title>码 ١٢ ４０</title></svg>", "<svg><title>码 ١٢ ４０</title></svg>\n", 1},
  };
  // The case name is printed on a mismatch, since the markup alone does not say which rule broke.
  for (const ExtractCase& c : cases) {
    const SvgExtract extract = extract_svg(html_page(c.body));
    EXPECT_EQ(extract.markup, c.markup) << c.name;
    EXPECT_EQ(extract.svg_count, c.svg_count) << c.name;
  }
}

TEST(ExtractSvg, LargePageThenSmallPage) {
  // A page far beyond the usual size makes the parser's memory grow; the next page must not be affected.
  std::string body = "<svg>";
  std::string expected = "<svg>";
  // Twenty thousand distinct x values make a lost, repeated or reordered element show up in the
  // comparison.
  for (int i = 0; i < 20000; ++i) {
    const std::string rect = "<rect x=\"" + std::to_string(i) + "\"/>";
    body += rect;
    expected += rect;
  }
  body += "</svg>";
  expected += "</svg>\n";
  EXPECT_EQ(extract_svg(html_page(body)).markup, expected);
  // This call must stay after the large one, as it checks what the earlier page left behind.
  EXPECT_EQ(extract_svg(html_page("<svg><rect y=\"1\"/></svg>")).markup, "<svg><rect y=\"1\"/></svg>\n");
}

// Positions count bytes from zero, not characters: the surrogate row reports 3 because the valid
// character before it takes three bytes. For a truncated or broken sequence the message names its
// lead byte, not the byte where decoding stopped.
TEST(ExtractSvg, InvalidUtf8NamesByteAndPosition) {
  const struct {
    std::string_view bytes;
    std::string_view message;
  } cases[] = {
      {"<svg>\xff</svg>", "UTF-8 解码失败: 位置 5 处的字节 0xff 无效"},
      {"\xc0\xaf", "UTF-8 解码失败: 位置 0 处的字节 0xc0 无效"},             // overlong
      {"码\xed\xa0\x80", "UTF-8 解码失败: 位置 3 处的字节 0xed 无效"},       // surrogate
      {"ab\xe4\xb8", "UTF-8 解码失败: 位置 2 处的字节 0xe4 无效"},           // truncated
      {"\r\n\r\n\xc3(<svg/>", "UTF-8 解码失败: 位置 4 处的字节 0xc3 无效"},  // positions count the CRs
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure_message([&] { (void)extract_svg(c.bytes); }), c.message) << c.bytes;
  }
}

// A token is replaced when no word character touches it on either side. A dot is not a word
// character, so 40.5 becomes 7.092198581560284.5, with two dots. The mapping is not linear
// throughout: 320, 400 and 420 all give 56.73758865248227. Replacements are compared as text,
// including the trailing zero of 42.55319148936170.
TEST(DataScaling, ReplacesWholeWordTokens) {
  const struct {
    std::string_view markup;
    std::string_view scaled;
  } cases[] = {
      {"40 80 120 160 200 240 280 320 400 420",
       "7.092198581560284 14.18439716312057 21.27659574468085 28.36879432624113 35.46099290780142 "
       "42.55319148936170 49.64539007092199 56.73758865248227 56.73758865248227 56.73758865248227"},
      {"0 0 240 240", "0 0 42.55319148936170 42.55319148936170"},
      {"40.5", "7.092198581560284.5"},
      {"0.40", "0.7.092198581560284"},
      {"40.80,-120;\"160\"", "7.092198581560284.14.18439716312057,-21.27659574468085;\"28.36879432624113\""},
      {"M40 40h80", "M40 40h80"},
      {"#404040", "#404040"},
      {"4000 1400 4040 0400 040", "4000 1400 4040 0400 040"},
      {"_40 40_ a40 40a", "_40 40_ a40 40a"},
      {"", ""},
      // Letters, decimal digits and other numerics of any script are word characters.
      {"４０ 40４ ٤40 码40 40² Ⅻ40 ʰ40 é40", "４０ 40４ ٤40 码40 40² Ⅻ40 ʰ40 é40"},
      // Punctuation and white space outside ASCII are not.
      {"—40—\u00a0400\u3000", "—7.092198581560284—\u00a056.73758865248227\u3000"},
  };
  for (const auto& c : cases) EXPECT_EQ(data_scaling(c.markup), c.scaled) << c.markup;
}

TEST(ShiftCoordinates, MovesEveryXAndYValue) {
  // These strings hold the characters that the views in the table point to, so they must be
  // declared before it and outlive the loop.
  const std::string huge = "x=\"1" + std::string(400, '0') + "\"";
  const std::string tiny = "y=\"0." + std::string(400, '0') + "1\"";
  // The shift subtracts about 7.0922 and writes four decimals, so 10 gives 2.9078. Just the letter
  // before the equals sign counts, which is why cx, ry and dy move too, while x1 and y2 do not.
  // Signs, exponents, a missing digit on either side of the dot, single quotes and spaces around
  // the equals sign all prevent a match. A value slightly below the offset rounds to -0.0000, and
  // one too large for a double gives inf.
  const struct {
    std::string_view markup;
    std::string_view shifted;
  } cases[] = {
      {R"(x="10")", R"(x="2.9078")"},
      {R"(x="7.0921985")", R"(x="-0.0000")"},
      {R"(x="0")", R"(x="-7.0922")"},
      {R"(<rect x="80" y="120.5" width="40"/>)", R"(<rect x="72.9078" y="113.4078" width="40"/>)"},
      {R"(cx="40" ry="0.5" dy="7")", R"(cx="32.9078" ry="-6.5922" dy="-0.0922")"},
      {R"(x="1"y="2")", R"(x="-6.0922"y="-5.0922")"},
      {R"(x1="40" y2="40" X="40" x='40' x = "40")", R"(x1="40" y2="40" X="40" x='40' x = "40")"},
      {R"(x="-5" x="+5" x="1e5" x="40." x=".5" x="" x="4 0" x="1.2.3")",
       R"(x="-5" x="+5" x="1e5" x="40." x=".5" x="" x="4 0" x="1.2.3")"},
      {R"(x="7.092198581560284.5")", R"(x="7.092198581560284.5")"},
      // A failed match at one letter does not hide a match that starts inside it.
      {R"(x="12x="5")", R"(x="12x="-2.0922")"},
      // Decimal digits of any script; other numerics are not digits.
      {R"(x="１０" y="٤٠" x="١٠.٥" y="1٠")", R"(x="2.9078" y="32.9078" x="3.4078" y="2.9078")"},
      {R"(x="²" y="Ⅻ")", R"(x="²" y="Ⅻ")"},
      {huge, R"(x="inf")"},
      {tiny, R"(y="-7.0922")"},
  };
  for (const auto& c : cases) EXPECT_EQ(shift_coordinates(c.markup), c.shifted) << c.markup;
}

// The function takes the letter and the number text apart and returns the whole attribute. The
// last check passes the scaled form of 40, which equals the offset and so gives a zero without a
// minus sign.
TEST(SubtractCoords, WritesLetterAndShiftedValue) {
  EXPECT_EQ(subtract_coords('y', "80"), R"(y="72.9078")");
  EXPECT_EQ(subtract_coords('x', "٤٠.٥"), R"(x="33.4078")");
  EXPECT_EQ(subtract_coords('x', "7.092198581560284"), R"(x="0.0000")");
}

// The order of the two steps matters. An x of 40 is scaled to 7.092198581560284 and then shifted
// to 0.0000; shifted first it would be 32.9078, which no longer holds a token to scale. An x of
// 40.5 is scaled to a text with two dots, which the shift then leaves alone. The name viewBox also
// ends in x, but its value contains spaces and so is not shifted.
TEST(ProcessPageBytes, ScalesThenShifts) {
  const struct {
    std::string_view name;
    std::string_view body;
    std::string_view markup;
  } cases[] = {
      {"positions", R"(<svg><rect x="40" y="80" rx="40"/><rect x="0" y="10" cx="40"/></svg>)",
       "<svg><rect x=\"0.0000\" y=\"7.0922\" rx=\"0.0000\"/><rect x=\"-7.0922\" y=\"2.9078\" "
       "cx=\"0.0000\"/></svg>\n"},
      {"scaled, not shifted", R"(<svg viewBox="0 0 240 240" width="420"><line x1="40" y2="400"/></svg>)",
       "<svg viewBox=\"0 0 42.55319148936170 42.55319148936170\" width=\"56.73758865248227\">"
       "<line x1=\"7.092198581560284\" y2=\"56.73758865248227\"/></svg>\n"},
      {"left alone or half done",
       R"(<svg><rect x="40.5" y="7.0921985" stroke-width="0.40"/><path d="M40 40h80"/></svg>)",
       "<svg><rect x=\"7.092198581560284.5\" y=\"-0.0000\" stroke-width=\"0.7.092198581560284\"/>"
       "<path d=\"M40 40h80\"/></svg>\n"},
      {"other scripts", R"(<svg><rect x="４０" y="١٠" width="٤0"/></svg>)",
       "<svg><rect x=\"32.9078\" y=\"2.9078\" width=\"٤0\"/></svg>\n"},
      {"caption dropped", R"(<svg><rect x="40"/><text x="200" y="390">12</text></svg>)",
       "<svg><rect x=\"0.0000\"/></svg>\n"},
  };
  for (const auto& c : cases) {
    const ProcessedDrawing drawing = process_page_bytes(html_page(c.body));
    EXPECT_EQ(drawing.markup, c.markup) << c.name;
    EXPECT_EQ(drawing.svg_count, 1u) << c.name;
  }
}

// The count is reported in each case, but markup is filled in just when it is exactly 1. A nested
// pair counts as 2 and gives empty markup, although it has a single outermost svg.
TEST(ProcessSingleDrawingPage, BuildsOnlyADrawingThatFillsOneCell) {
  const struct {
    std::string_view name;
    std::string_view body;
    std::size_t count;
  } cases[] = {
      {"one", R"(<svg><rect x="40"/><text>1</text></svg>)", 1},
      {"none", R"(<p>40</p>)", 0},
      {"two", R"(<svg><rect/></svg><svg><rect/></svg>)", 2},
      {"nested", R"(<svg id="a"><g><svg id="b"><rect/></svg></g></svg>)", 2},
      {"inside a caption only", R"(<svg><text><svg></svg></text></svg>)", 1},
  };
  for (const auto& c : cases) {
    const std::string page = html_page(c.body);
    const ProcessedDrawing single = process_single_drawing_page(page);
    EXPECT_EQ(single.svg_count, c.count) << c.name;
    EXPECT_EQ(single.svg_count, process_page_bytes(page).svg_count) << c.name;
    // The full pipeline serves as the reference here, so both entry points must produce identical
    // text for a page with one drawing.
    EXPECT_EQ(single.markup, c.count == 1 ? process_page_bytes(page).markup : "") << c.name;
  }
}

// Gives each test its own folder, named after the running test, and a way to write code pages into
// it.
class CodeFolder : public ::testing::Test {
 protected:
  // A folder of this process's own: the same test may run in another process at the same time.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    temp_ = std::make_unique<testing_support::TempFolder>(std::string("code_pipeline_") + info->name());
    folder_ = temp_->path();
  }
  void TearDown() override { temp_.reset(); }

  // Binary mode keeps CR LF pairs and invalid bytes exactly as given. The stream is a temporary
  // that closes at the end of the statement, so the page is complete before a test reads it.
  void write_page(std::int64_t code, std::string_view bytes) const {
    std::ofstream(code_page_path(folder_, code), std::ios::binary) << bytes;
  }

  // Null until SetUp runs and again after TearDown.
  std::unique_ptr<testing_support::TempFolder> temp_;
  std::filesystem::path folder_;
};

// The CR LF line ends come out as LF. Removing the text element leaves the line breaks on both
// sides of it, hence the blank line before the closing tag in the expected results.
constexpr std::string_view kOneDrawing =
    "<svg viewBox=\"0 0 400 400\">\r\n<rect x=\"40\" y=\"40\" width=\"320\" height=\"320\"/>\r\n"
    "<rect x=\"80\" y=\"120\" width=\"240\" height=\"40\" fill=\"#ffffff\"/>\r\n"
    "<text x=\"200\" y=\"390\">12</text>\r\n</svg>";

TEST_F(CodeFolder, ReadsTheCodesPage) {
  EXPECT_EQ(code_page_path(folder_, 12), folder_ / "im12.html");
  write_page(12, html_page(kOneDrawing));

  EXPECT_EQ(get_qr_code_svg(code_page_path(folder_, 12)),
            "<svg viewBox=\"0 0 400 400\">\n<rect x=\"40\" y=\"40\" width=\"320\" height=\"320\"/>\n"
            "<rect x=\"80\" y=\"120\" width=\"240\" height=\"40\" fill=\"#ffffff\"/>\n\n</svg>\n");

  // For the second rect, x goes from 80 to 14.18439716312057 and then to 7.0922, and y from 120 to
  // 21.27659574468085 and then to 14.1844. Width and height are scaled but not shifted.
  const std::string expected =
      "<svg viewBox=\"0 0 56.73758865248227 56.73758865248227\">\n"
      "<rect x=\"0.0000\" y=\"0.0000\" width=\"56.73758865248227\" height=\"56.73758865248227\"/>\n"
      "<rect x=\"7.0922\" y=\"14.1844\" width=\"42.55319148936170\" height=\"7.092198581560284\" "
      "fill=\"#ffffff\"/>\n\n</svg>\n";
  const ProcessedDrawing first = process_code(folder_, 12);
  EXPECT_EQ(first.markup, expected);
  EXPECT_EQ(first.svg_count, 1u);
  // A second run on the same page must give the same text as the first.
  EXPECT_EQ(process_code(folder_, 12).markup, expected);
  EXPECT_EQ(process_code_checked(folder_, 12), expected);
}

TEST_F(CodeFolder, SameResultFromSeveralThreads) {
  write_page(3, html_page(kOneDrawing));
  const std::string expected = process_code(folder_, 3).markup;
  // Sized before the threads start and never resized, so the reference each thread holds to its
  // own element stays valid. No two threads append to the same vector, so no lock is needed.
  std::vector<std::vector<std::string>> results(4);
  std::vector<std::thread> threads;
  for (auto& thread_results : results) {
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) thread_results.push_back(process_code(folder_, 3).markup);
    });
  }
  // All threads must be joined before the results are read, and before the vectors they refer to
  // go out of scope.
  for (auto& thread : threads) thread.join();
  for (const auto& thread_results : results) {
    for (const auto& markup : thread_results) EXPECT_EQ(markup, expected);
  }
}

// No page is written for code 99, so both the full pipeline and plain extraction must fail with
// the path in the message.
TEST_F(CodeFolder, MissingPageNamesThePath) {
  const std::string path = path_text(code_page_path(folder_, 99));
  EXPECT_THAT(failure_message([&] { (void)process_code(folder_, 99); }), HasSubstr(path));
  EXPECT_THAT(failure_message([&] { (void)get_qr_code_svg(code_page_path(folder_, 99)); }), HasSubstr(path));
}

// The page is written without the HTML wrapper, so the bad byte sits right after the five bytes of
// the opening tag. Unlike the missing page, this failure does not say which file it came from.
TEST_F(CodeFolder, UndecodablePageNamesByteNotPath) {
  write_page(7, "<svg>\xfe</svg>");
  const std::string message = failure_message([&] { (void)process_code(folder_, 7); });
  EXPECT_EQ(message, "UTF-8 解码失败: 位置 5 处的字节 0xfe 无效");
  EXPECT_THAT(message, Not(HasSubstr("im7.html")));
}

// The checked variant throws for zero drawings as well as for two, and its message carries both
// the path and the count found.
TEST_F(CodeFolder, CheckedRefusesAnyCountButOne) {
  write_page(5, html_page("<p>no drawing</p>"));
  write_page(6, html_page("<svg><rect/></svg><svg><rect/></svg>"));
  const struct {
    std::int64_t code;
    std::size_t count;
  } cases[] = {{5, 0}, {6, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(failure_message([&] { (void)process_code_checked(folder_, c.code); }),
              "码文件 " + path_text(code_page_path(folder_, c.code)) + " 应只含一个 svg 图形，实际含 " +
                  std::to_string(c.count) + " 个")
        << c.code;
  }
}

}  // namespace
}  // namespace tape
