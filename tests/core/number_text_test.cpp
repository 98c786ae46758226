/*
 * Checks the conversions between doubles and text in both directions. Writing comes in two forms,
 * the shortest text that still identifies the value and a fixed number of decimals, and the count
 * of decimal places is taken from the shortest form. Parsing accepts a wide number grammar and
 * refuses other text with a message that quotes it, and the last test ties the two directions
 * together by reading written values back.
 */
#include "number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "failures.h"
#include "metres_parsing.h"

namespace tape {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// Positional form runs from 0.0001 up to below 1e16, and outside that range the exponent has at
// least two digits. Whole numbers get ".0", negative zero keeps its sign and NaN loses it.
// 12345678901234567 has no exact double, so its text ends in 8.
TEST(ShortestText, WritesPositionalOrScientificLikeTheReferenceRepr) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {5, "5.0"},
      {10.0, "10.0"},
      {12.35, "12.35"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {0.00015, "0.00015"},
      {1.5e-5, "1.5e-05"},
      {189.1252955082742, "189.1252955082742"},
      {2 * 189.1252955082742, "378.2505910165484"},
      {3 * 189.1252955082742, "567.3758865248226"},
      {10 * 75.65011820330969, "756.5011820330969"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {12345678901234567.0, "1.2345678901234568e+16"},
      {1234567890123456.7, "1234567890123456.8"},
      {-2.5, "-2.5"},
      {1e-300, "1e-300"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {0.1 + 0.2, "0.30000000000000004"},
      {inf, "inf"},
      {-inf, "-inf"},
      {nan, "nan"},
      {-nan, "nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(shortest_text(c.value), c.text) << c.text;
}

// Rounding looks at the stored binary value, not the decimal literal. 12.35 is stored slightly
// below 12.35 and gives 12.3, whereas 0.25 is stored exactly, is a true tie and goes to the even
// digit, 0.2. A negative value that rounds to zero keeps its minus sign.
TEST(FixedText, RoundsTheExactBinaryValueTiesToEven) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {12.35, 1, "12.3"},
      {0.25, 1, "0.2"},
      {0.75, 1, "0.8"},
      {2.5, 1, "2.5"},
      {2.5, 0, "2"},
      {3.5, 0, "4"},
      {0.125, 2, "0.12"},
      {0.375, 2, "0.38"},
      {-0.00001, 4, "-0.0000"},
      {-0.0, 1, "-0.0"},
      {12.34, 1, "12.3"},
      {4.25, 1, "4.2"},
      {1e20, 1, "100000000000000000000.0"},
      {7.0921985 - 7.092198581560284, 4, "-0.0000"},
      {10 - 7.092198581560284, 4, "2.9078"},
      {nan, 1, "nan"},
      {-nan, 4, "nan"},
      {inf, 1, "inf"},
      {-inf, 1, "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(fixed_text(c.value, c.decimals), c.text) << c.text;
  EXPECT_EQ(_format_m(12.5), "12.5");
  EXPECT_EQ(_format_m(0), "0.0");
}

// The count is purely textual: 5 is written "5.0" and has one place, "1e-05" has no point and
// gives 0, and "1.5e-05" gives 5 because the exponent's characters count too.
TEST(DecimalPlaces, CountsCharactersAfterThePointOfTheShortestText) {
  const struct {
    double value;
    int places;
  } cases[] = {{12.34, 2}, {12.345, 3}, {0.001, 3}, {1e-05, 0}, {1.5e-05, 5},
               {5, 1},     {1e16, 0},   {inf, 0},   {nan, 0}};
  for (const auto& c : cases) EXPECT_EQ(_decimal_places(c.value), c.places) << c.value;
  // The trailing zero is lost once the text has become a double, so two places remain.
  EXPECT_EQ(_decimal_places(parse_metres("12.340")), 2);
}

TEST(ParseMetres, AcceptsTheWholeGrammar) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {" 5 ", 5.0},
      {"\t\n\v\f\r5\r\n", 5.0},
      {"\u30005\u3000", 5.0},      // ideographic space
      {"\u00a012.5\u2003", 12.5},  // no-break space, em space
      {"+5", 5.0},
      {"-2.5", -2.5},
      {".5", 0.5},
      {"5.", 5.0},
      {"5.25", 5.25},
      {"1e3", 1000.0},
      {"1E-3", 0.001},
      {"2.5e+2", 250.0},
      {"1_000", 1000.0},
      {"1_000.000_5", 1000.0005},
      {"1e1_0", 1e10},
      {"\uff11\uff12.\uff15", 12.5},  // full-width digits with an ASCII point
      {"\u0661\u0662", 12.0},         // Arabic-Indic digits
      {"\u0967\u0966", 10.0},         // Devanagari digits
      {"1e400", inf},
      {"-1e400", -inf},
      {"1e-400", 0.0},
      {"inf", inf},
      {"-Infinity", -inf},
      {"iNF", inf},
      {"0.58", 0.58},
      {"12345678901234567", 12345678901234568.0},
      {"0.1000000000000000055511151231257827", 0.1},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_metres(c.text), c.value) << c.text;
  // NaN compares unequal even to itself, so it cannot be a row in the table.
  EXPECT_TRUE(std::isnan(parse_metres("nan")));
  EXPECT_TRUE(std::isnan(parse_metres(" -NaN ")));
  // Negative zero equals zero under ==, so only the sign bit can tell them apart.
  EXPECT_TRUE(std::signbit(parse_metres("-0")));
  EXPECT_TRUE(std::signbit(parse_metres("-1e-400")));
  EXPECT_EQ(parse_metres(std::string(10000, '9')), inf);
  // The digits alone are far too small for a double, but the exponent brings the value back to
  // 0.1. Digits and exponent must be combined before the range is judged.
  EXPECT_EQ(parse_metres("0." + std::string(400, '0') + "1e400"), 0.1);
  // The exponent itself does not fit a 64-bit integer, yet it must still end in infinity or zero
  // rather than wrap round.
  EXPECT_EQ(parse_metres("1e99999999999999999999999999"), inf);
  EXPECT_EQ(parse_metres("1e-99999999999999999999999999"), 0.0);
}

TEST(ParseMetres, NegativeZeroKeepsItsSignInText) {
  const double value = parse_metres("-0");
  EXPECT_EQ(shortest_text(value), "-0.0");
  EXPECT_EQ(_format_m(value), "-0.0");
}

// An underscore is accepted only between two digits, and direction marks such as U+200F do not
// count as white space to be trimmed.
TEST(ParseMetres, RefusesEverythingElseNamingTheText) {
  const char* rejected[] = {
      "",      "   ", "abc",  ".",    "-",       "+",        "1__000",  "_1",      "1_", "1_.5",  "1._5",
      "1e",    "1e+", "1e_5", "0x10", "1,5",     "5\uff0e0",  // full-width point is not a point
      "1.2.3", "5 5", "--5",  "in",   "infinit", "nanx",     "\u200f5", "5\u200e", "e5", "1e5.5", "١_",
  };
  for (const char* text : rejected) {
    try {
      (void)parse_metres(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const InvalidInput& e) {
      // Searching backwards from position 0 can match only at the start, so this tests the prefix.
      EXPECT_EQ(std::string(e.what()).rfind("不是有效的数字: ", 0), 0u) << e.what();
    }
  }
}

TEST(ParseMetres, MessageShowsTheTextWithInvisibleCharactersSpelledOut) {
  // The literals are split so that an escape does not swallow the digit after it, and the explicit
  // length 3 keeps the NUL inside the string. The 50-character row shows that long text is cut and
  // ends in an ellipsis.
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"abc", "不是有效的数字: 'abc'"},
      {std::string("1\0"
                   "2",
                   3),
       "不是有效的数字: '1\\x002'"},
      {"\u200f5x", "不是有效的数字: '\\u200f5x'"},
      {"\xff"
       "5",
       "不是有效的数字: '\\xff5'"},
      {std::string(50, 'x'), "不是有效的数字: 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…'"},
  };
  for (const auto& c : cases) {
    try {
      (void)parse_metres(c.text);
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const InvalidInput& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// Values are compared rather than texts, since the spelling may change: "4800" comes back as
// "4800.0". The list includes 5e-324, the smallest positive double.
TEST(ParseMetres, ShortestTextOfAParsedValueReadsBack) {
  for (const char* text :
       {"0.58", "12.35", "1e-5", "4800", "0.1", "123456.789", "1e300", "5e-324", "-0.0001"}) {
    const double value = parse_metres(text);
    EXPECT_EQ(parse_metres(shortest_text(value)), value) << text;
  }
}

}  // namespace
}  // namespace tape
