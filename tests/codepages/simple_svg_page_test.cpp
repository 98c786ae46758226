#include "simple_svg_page.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "code_pipeline.h"
#include "svg_extract.h"

namespace tape::detail {
namespace {

using namespace std::string_view_literals;

// A page as the code-page maker writes it.
constexpr std::string_view MAKER_PAGE = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="UTF-8">
<title>Code 5</title>
</head>
<body>
<svg width="400" height="400" viewBox="0 0 400 400" xmlns="http://www.w3.org/2000/svg">
<rect x="40" y="40" width="320" height="320" fill="black"/>
<rect x="80" y="80" width="80" height="40" fill="white"/>
<rect x="200" y="80" width="80" height="40" fill="white"/>
<text x="200" y="400" font-size="40" text-anchor="middle" fill="black">5</text>
</svg>
</body>
</html>
)";

SvgExtract through_parser(std::string_view html) { return ParsedHtml(html).svg_elements(); }

// The direct path may decline any page; what it accepts must equal what the parser and serializer give.
void expect_same_as_parser(std::string_view html) {
  const std::optional<SvgExtract> direct = extract_simple_page(html);
  if (!direct) return;
  const SvgExtract parsed = through_parser(html);
  EXPECT_EQ(direct->markup, parsed.markup) << html;
  EXPECT_EQ(direct->svg_count, parsed.svg_count) << html;
}

std::string with_svg(std::string_view svg) {
  return "<!DOCTYPE html>\n<html><head><title>t</title></head><body>\n" + std::string(svg) +
         "\n</body></html>\n";
}

TEST(SimpleSvgPage, TakesPlainPagesAndGivesWhatTheParserGives) {
  const std::vector<std::string> accepted = {
      std::string(MAKER_PAGE),
      with_svg(R"(<svg width="1"></svg>)"),
      with_svg(R"(<svg><text>only a caption</text></svg>)"),
      with_svg("<svg\n  VIEWBOX=\"0 0 1 1\"\tWidth=\"2\"><RECT X=\"1\" /><path d=\"M0 0h1\"/>\n</svg>"),
      with_svg(R"(<svg><circle cx="1" r="2"/><text x="1">a &amp; b</text> </svg>)"),
      "<svg><rect x=\"1\t2\n3\f\"/></svg>",
      "<title/>plain</title><svg></svg></body>",
  };
  for (const std::string& page : accepted) {
    SCOPED_TRACE(page);
    const std::optional<SvgExtract> direct = extract_simple_page(page);
    ASSERT_TRUE(direct.has_value());
    expect_same_as_parser(page);
  }
}

TEST(SimpleSvgPage, LeavesEverythingElseToTheParser) {
  const std::vector<std::string> declined = {
      with_svg(R"(<svg><g><rect/></g></svg>)"),              // nesting
      with_svg(R"(<svg><rect x="1"></rect></svg>)"),         // a shape that is not self-closing
      with_svg(R"(<svg><rect x='1'/></svg>)"),               // single quotes
      with_svg(R"(<svg><rect x=1/></svg>)"),                 // no quotes
      with_svg(R"(<svg><rect x="1" x="2"/></svg>)"),         // a repeated attribute
      with_svg(R"(<svg><rect x="a&amp;b"/></svg>)"),         // an entity
      with_svg(R"(<svg><rect x="1"y="2"/></svg>)"),          // no space between attributes
      with_svg(R"(<svg><rect x="1" / ><path/></svg>)"),      // "/ >" does not close the shape
      with_svg(R"(<svg><rect xlink:href="#a"/></svg>)"),     // a namespaced attribute
      with_svg(R"(<svg><rect pathlength="1"/></svg>)"),      // an attribute the parser renames
      with_svg(R"(<svg><lineargradient/></svg>)"),           // a tag the parser renames
      with_svg(R"(<svg><p/></svg>)"),                        // a tag that breaks out of the svg
      with_svg(R"(<svg>text<rect/></svg>)"),                 // text in the svg
      with_svg(R"(<svg><text>a<b>c</b></text></svg>)"),      // markup in a caption
      with_svg(R"(<svg><!-- c --></svg>)"),                  // a comment
      with_svg(R"(<svg/>)"),                                 // a self-closing svg
      with_svg(R"(<svg><rect/></svg><svg></svg>)"),          // a second svg
      with_svg(R"(<svg><rect/>)"),                           // no end tag
      "<title><svg></svg></title><svg></svg>",               // an svg in a title is text
      "<!-- <svg></svg> --><svg></svg>",                     // or in a comment
      "<template><svg></svg></template><svg></svg>",         // or in a template
      "<p><svg></svg></p>",                                  // an element outside the head tags
      "<svg></svg><p>after</p>",                             // and after the svg
      "<table><svg></svg></table>",                          // foster parenting
      "<select><svg></svg></select>",                        // an svg the parser drops
      std::string("<svg><rect x=\"") + '\0' + "\"/></svg>",  // a NUL
      "<svg><rect x=\"\x01\"/></svg>",                       // control characters and noncharacters,
      "<svg><rect x=\"\xc2\x80\"/></svg>",                   // which the parser replaces
      "<svg><rect x=\"\xef\xb7\x90\"/></svg>",               // (U+0080, U+FDD0)
      "<svg><rect x=\"\xc3\xa9\"/></svg>",                   // anything outside ASCII
      "no svg at all",
  };
  for (const std::string& page : declined) {
    SCOPED_TRACE(page);
    EXPECT_FALSE(extract_simple_page(page).has_value());
  }
}

// Random edits of a maker page, most of which break its shape somewhere: whatever the direct path accepts
// must match the parser, and extraction as a whole must always give the parser's markup.
TEST(SimpleSvgPage, EditedMakerPagesMatchTheParser) {
  // clang-format off
  const std::vector<std::string_view> pieces = {
      "<", ">", "/", "\"", "'", "=", " ", "\n", "\t", "\f", "&", "!", "-", "a", "X", "0", ":",
      "<svg>", "</svg>", "<text>", "</text>", "<rect/>", "<g>", "<!--", "-->", "<p>", "</title>",
      "\xc3\xa9", "\xe4\xb8\xad", "\x01", "\x0b", "\x7f", "\xc2\x80", "\xef\xb7\x90", "\xef\xbf\xbe", "\0"sv};
  // clang-format on
  std::mt19937 random(20240615);
  for (int round = 0; round < 3000; ++round) {
    std::string page(MAKER_PAGE);
    const int edits = 1 + static_cast<int>(random() % 3);
    for (int e = 0; e < edits; ++e) {
      // Cut only between whole characters: the page is ASCII apart from inserted pieces.
      std::size_t at = random() % (page.size() + 1);
      while (at < page.size() && (static_cast<unsigned char>(page[at]) & 0xC0) == 0x80) ++at;
      const std::string_view piece = pieces[random() % pieces.size()];
      switch (random() % 3) {
        case 0:
          page.insert(at, piece);
          break;
        case 1:
          if (at < page.size() && static_cast<unsigned char>(page[at]) < 0x80) page.erase(at, 1);
          break;
        default:
          if (at < page.size() && static_cast<unsigned char>(page[at]) < 0x80) page.replace(at, 1, piece);
          break;
      }
    }
    expect_same_as_parser(page);
    EXPECT_EQ(extract_svg(page).markup, through_parser(page).markup) << page;
  }
}

}  // namespace
}  // namespace tape::detail
