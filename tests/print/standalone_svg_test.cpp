/*
 * Checks standalone_svg by comparing its whole output with an expected string, so a changed space,
 * quote or line feed fails a row just as a missing declaration does. One test walks a table of
 * inputs and outputs, and two shared strings supply the declarations that must be inserted. The
 * rows cover markup that gains a declaration, markup that has a wrong one replaced, and markup
 * that must come back unchanged.
 */
#include "standalone_svg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tape::print {
namespace {

// The space in front belongs to the inserted text. It lets the string follow the name svg
// directly, and whatever stood after the name, be it a space, a line feed or a slash, stays as it
// was.
const std::string NS = " xmlns=\"http://www.w3.org/2000/svg\"";
const std::string XLINK = " xmlns:xlink=\"http://www.w3.org/1999/xlink\"";

struct Case {
  std::string name;
  std::string markup;
  std::string expected;
};

// Built from NS and XLINK, so both must stay above it: objects in one file are constructed in the
// order of their definitions.
const std::vector<Case> CASES = {
    {"namespace added right after the name", "<svg width=\"56.7\"><rect x=\"0\"/></svg>\n",
     "<svg" + NS + " width=\"56.7\"><rect x=\"0\"/></svg>\n"},
    {"a drawing with its namespace stays as it is",
     "<svg width=\"1\" xmlns=\"http://www.w3.org/2000/svg\"><rect/></svg>",
     "<svg width=\"1\" xmlns=\"http://www.w3.org/2000/svg\"><rect/></svg>"},
    {"no attributes", "<svg></svg>", "<svg" + NS + "></svg>"},
    {"empty element", "<svg/>", "<svg" + NS + "/>"},
    {"line feed after the name", "<svg\nwidth=\"1\"></svg>", "<svg" + NS + "\nwidth=\"1\"></svg>"},
    {"white space and a comment before", "\n <!-- code 5 --><svg></svg>",
     "\n <!-- code 5 --><svg" + NS + "></svg>"},
    {"xmlns only inside a value is no declaration", "<svg data-note=\"xmlns=here\" id='a xmlns b'></svg>",
     "<svg" + NS + " data-note=\"xmlns=here\" id='a xmlns b'></svg>"},
    {"a '>' inside a value does not end the tag", "<svg title=\"a>b\"><g/></svg>",
     "<svg" + NS + " title=\"a>b\"><g/></svg>"},
    {"xlink used but undeclared", "<svg><use xlink:href=\"#a\"/></svg>",
     "<svg" + NS + XLINK + "><use xlink:href=\"#a\"/></svg>"},
    {"xlink declared on the root",
     "<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\"><use xlink:href=\"#a\"/></svg>",
     "<svg" + NS + " xmlns:xlink=\"http://www.w3.org/1999/xlink\"><use xlink:href=\"#a\"/></svg>"},
    {"a namespace the HTML parser ignores is replaced",
     "<svg xmlns=\"http://www.w3.org/1999/xhtml\" width=\"1\"/>",
     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1\"/>"},
    {"an empty namespace is replaced, single quotes kept", "<svg xmlns='' width=\"1\"/>",
     "<svg xmlns='http://www.w3.org/2000/svg' width=\"1\"/>"},
    {"a bare xmlns gets its value", "<svg xmlns width=\"1\"/>",
     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1\"/>"},
    {"not an svg element: unchanged", "<svgx></svgx>", "<svgx></svgx>"},
    {"text before the element: unchanged", "code <svg></svg>", "code <svg></svg>"},
    {"an unterminated tag: unchanged", "<svg width=\"1", "<svg width=\"1"},
    {"nothing", "", ""},
};

TEST(StandaloneSvg, DeclaresWhatTheHtmlParserImpliesAndChangesNothingElse) {
  for (const Case& row : CASES) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(standalone_svg(row.markup), row.expected);
  }
}

}  // namespace
}  // namespace tape::print
