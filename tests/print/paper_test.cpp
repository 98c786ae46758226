/*
 * Holds parsing, naming and checking of papers to one another. Each accepted text is parsed,
 * compared with the expected Paper, named by paper_text and parsed again, and must also pass
 * check_paper. Each refused text must end in InvalidInput with exactly the message of its row. The
 * last test hands check_paper values that did not come from parse_paper.
 */
#include "paper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "failures.h"

namespace tape::print {
namespace {

// Rows fill the fields by position. `named` differs from `text` where the parser evens out the
// spelling.
struct Accepted {
  std::string text;
  Paper paper;
  std::string named;  // paper_text of it
};

// Sheets give the long side first, rolls the width and then the length. A roll's name is just
// "roll", so its text needs the numbers too: "roll:060x1000.0" is read as 60 and 1000 and named
// "roll:60x1000".
const std::vector<Accepted> ACCEPTED = {
    {"a4", {PaperKind::sheet, "a4", 297, 210}, "a4"},
    {"a3", {PaperKind::sheet, "a3", 420, 297}, "a3"},
    {"letter", {PaperKind::sheet, "letter", 279.4, 215.9}, "letter"},
    {"  A4\t", {PaperKind::sheet, "a4", 297, 210}, "a4"},
    {"Letter", {PaperKind::sheet, "letter", 279.4, 215.9}, "letter"},
    {"roll:60x1000", {PaperKind::roll, "roll", 60, 1000}, "roll:60x1000"},
    {"ROLL:62.5X1000", {PaperKind::roll, "roll", 62.5, 1000}, "roll:62.5x1000"},
    {"roll:060x1000.0", {PaperKind::roll, "roll", 60, 1000}, "roll:60x1000"},
    // The limits: the narrowest and shortest roll that holds the tape, the longest PDF page.
    {"roll:55x166", {PaperKind::roll, "roll", 55, 166}, "roll:55x166"},
    {"roll:60x5080", {PaperKind::roll, "roll", 60, 5080}, "roll:60x5080"},
    {"roll:5080x5080", {PaperKind::roll, "roll", 5080, 5080}, "roll:5080x5080"},
};

TEST(Paper, AcceptedTextsGiveTheirPaperAndNameItBack) {
  for (const Accepted& row : ACCEPTED) {
    SCOPED_TRACE("'" + row.text + "'");
    const Paper paper = parse_paper(row.text);
    EXPECT_EQ(paper, row.paper);
    EXPECT_EQ(paper_text(paper), row.named);
    EXPECT_EQ(parse_paper(paper_text(paper)), paper);
    EXPECT_NO_THROW(check_paper(paper));
  }
}

struct Refused {
  std::string text;
  std::string message;
};

// Must stay above REFUSED: globals of one source file are initialised in the order of their
// definition, and the table joins its messages from these strings.
const std::string ACCEPTED_LIST = "可用: a4, a3, letter, roll:宽x长（毫米，如 roll:60x1000）";
const std::string ROLL_FORM = "，应为 roll:宽x长（毫米，如 roll:60x1000）";

// The colon decides the message: "roll" is an unknown paper, "roll:" a roll whose size cannot be
// read. Blank text counts as empty. Signs, exponents and "inf" are refused, although general
// number parsers take them.
const std::vector<Refused> REFUSED = {
    {"b5", "未知的纸张: 'b5'，" + ACCEPTED_LIST},
    {"", "没有给出纸张，" + ACCEPTED_LIST},
    {"  ", "没有给出纸张，" + ACCEPTED_LIST},
    {"a4 landscape", "未知的纸张: 'a4 landscape'，" + ACCEPTED_LIST},
    {"a4x", "未知的纸张: 'a4x'，" + ACCEPTED_LIST},
    {"60x1000", "未知的纸张: '60x1000'，" + ACCEPTED_LIST},
    {"roll", "未知的纸张: 'roll'，" + ACCEPTED_LIST},
    {"roll:", "纸卷尺寸无法识别: 'roll:'" + ROLL_FORM},
    {"roll:60", "纸卷尺寸无法识别: 'roll:60'" + ROLL_FORM},
    {"roll:60x", "纸卷尺寸无法识别: 'roll:60x'" + ROLL_FORM},
    {"roll:x1000", "纸卷尺寸无法识别: 'roll:x1000'" + ROLL_FORM},
    {"roll:-60x1000", "纸卷尺寸无法识别: 'roll:-60x1000'" + ROLL_FORM},
    {"roll:+60x1000", "纸卷尺寸无法识别: 'roll:+60x1000'" + ROLL_FORM},
    {"roll:60x1e3", "纸卷尺寸无法识别: 'roll:60x1e3'" + ROLL_FORM},
    {"roll:60.x1000", "纸卷尺寸无法识别: 'roll:60.x1000'" + ROLL_FORM},
    {"roll:.5x1000", "纸卷尺寸无法识别: 'roll:.5x1000'" + ROLL_FORM},
    {"roll:6 0x1000", "纸卷尺寸无法识别: 'roll:6 0x1000'" + ROLL_FORM},
    {"roll:60x1000x5", "纸卷尺寸无法识别: 'roll:60x1000x5'" + ROLL_FORM},
    {"roll:60×1000", "纸卷尺寸无法识别: 'roll:60×1000'" + ROLL_FORM},
    {"roll:infx1000", "纸卷尺寸无法识别: 'roll:infx1000'" + ROLL_FORM},
    {"roll:60x1000mm", "纸卷尺寸无法识别: 'roll:60x1000mm'" + ROLL_FORM},
    // Too narrow for the tape with its cut marks beside it.
    {"roll:54.9x1000", "纸卷宽度 54.9 mm 放不下码带（带高 46.9 mm，两侧留裁切标记），宽度至少为 55 mm"},
    {"roll:0x1000", "纸卷宽度 0 mm 放不下码带（带高 46.9 mm，两侧留裁切标记），宽度至少为 55 mm"},
    // Too short for the scale check and one column.
    {"roll:60x165.9", "纸卷长度 165.9 mm 放不下 100 mm 比例尺和一列码带（20 mm），长度至少为 166 mm"},
    {"roll:60x20", "纸卷长度 20 mm 放不下 100 mm 比例尺和一列码带（20 mm），长度至少为 166 mm"},
    // Longer than a PDF page may be.
    {"roll:60x5080.5", "纸卷长度 5080.5 mm 超过 PDF 页面的上限 5080 mm（长卷请分页打印，如 roll:60x1000）"},
    {"roll:60x100000", "纸卷长度 100000 mm 超过 PDF 页面的上限 5080 mm（长卷请分页打印，如 roll:60x1000）"},
    {"roll:6000x1000", "纸卷宽度 6000 mm 超过 PDF 页面的上限 5080 mm"},
};

TEST(Paper, RefusedTextsSayWhatIsWrongAndWhatIsAccepted) {
  for (const Refused& row : REFUSED) {
    SCOPED_TRACE("'" + row.text + "'");
    try {
      (void)parse_paper(row.text);
      ADD_FAILURE() << "accepted";
    } catch (const InvalidInput& refusal) {
      EXPECT_EQ(std::string(refusal.what()), row.message);
    }
  }
}

TEST(Paper, HandBuiltPapersAreCheckedAsParsedOnes) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Ordered comparisons with NaN are false, so a check that only refuses values below a minimum or
  // above a maximum would let it through. The last roll is wide enough at 60 mm, but its 100 mm
  // fall short of the 166 mm minimum.
  const std::vector<Paper> bad = {
      {PaperKind::sheet, "b5", 250, 176},
      {PaperKind::sheet, "a4", 210, 297},  // portrait: the tape runs along the long side
      {PaperKind::roll, "roll", nan, 1000},
      {PaperKind::roll, "roll", 60, nan},
      {PaperKind::roll, "roll", 60, 100},
  };
  for (const Paper& paper : bad) {
    SCOPED_TRACE(paper.name + " " + std::to_string(paper.width_mm) + "x" + std::to_string(paper.height_mm));
    EXPECT_THROW(check_paper(paper), InvalidInput);
  }
}

}  // namespace
}  // namespace tape::print
