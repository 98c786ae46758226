// Nasty entry texts through both windows' Generate checks, each with the exact text the window shows: the
// refusal with the prefix its handler puts before it, or the file name the accepted entries are written to.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "../support/code_folder.h"
#include "failure_text.h"
#include "failures.h"
#include "new_tape_entry.h"
#include "old_tape_entry.h"

namespace tape {
namespace {

using testing_support::TempFolder;

// The texts the handlers put before a refusal.
constexpr char INVALID[] = "输入的码带长度无效: ";
// In the tables below this prefix goes with the new tape's undecidable decimal places, as for inf,
// 1e-05 or 1e+16; bad numbers and range errors get the one above.
constexpr char GENERAL[] = "发生错误: ";
// Expected when the parent entries fail on the switch to the sub-tape page; the reason after it
// can be the same text that follows another prefix elsewhere.
constexpr char NO_PARENT[] = "请先输入有效的母码带起点和终点: ";

// What a Generate click shows: the file name when the entries pass, else the error box text.
std::string shown(const TapeKind& kind, std::string_view start, std::string_view end,
                  const AppFolders& folders) {
  // Just the file name is returned, so the temporary folder's path never enters an expected text.
  try {
    return kind.plan(start, end, folders).output_file.filename().string();
  } catch (...) {
    // Catching everything lets one helper serve refusals of different exception types. The
    // exception is passed on while its handler is still active, as std::current_exception() would
    // be null outside it, and the scene of the kind decides the prefix.
    return shown_failure(kind.entry_scene(), std::current_exception()).text;
  }
}

// Gives each test its own application folder and reduces a Generate click to one string, so that
// accepted and refused entries compare alike.
class BadInputTest : public testing::Test {
 protected:
  // Members are initialised in declaration order, so app_ must stay declared before folders_,
  // which is built from its path.
  BadInputTest() : app_("bad_input"), folders_(folders_beside(app_.path())) {
    // The folder is left without pages: the accepted entries below pass with it empty, since
    // planning ends before any page is drawn.
    std::filesystem::create_directories(folders_.code_folder);
  }

  std::string old_parent(std::string_view start, std::string_view end) {
    return shown(old_tape::ParentTape(), start, end, folders_);
  }
  // The parent range is fixed at 0 to 20, which is why accepted names start with 0.0_20.0_sub_ and
  // a sub-tape reaching 20.01 is refused.
  std::string old_sub(std::string_view start, std::string_view end) {
    return shown(old_tape::SubTape(0, 20), start, end, folders_);
  }
  std::string new_tape(std::string_view start, std::string_view end) {
    return shown(new_tape::NewTape(), start, end, folders_);
  }

  TempFolder app_;
  const AppFolders folders_;
};

// Takes the text as the message displays it, not as typed: for a tab and a newline the caller
// passes the escaped \x09\x0a, and for overlong input the shortened form.
std::string refused(const std::string& text) {
  return std::string(INVALID) + "不是有效的数字: '" + text + "'";
}

// Each text is typed once as the start (end "4800") and once as the end (start "0"), in both windows.
TEST_F(BadInputTest, EveryNastyTextGetsItsMessage) {
  // This is 10 to the power 9999, far above the largest double (about 1.8e308), so the expected
  // texts treat it as infinite, like 1e309.
  const std::string ten_thousand_digits = "1" + std::string(9999, '0');
  // This is 10 to the power -9999, which underflows to zero: as a start it gives 0.0 in the file
  // name, as an end it is refused for not being greater than zero.
  const std::string ten_thousand_decimals = "0." + std::string(9998, '0') + "1";
  // The final letter makes 10001 characters invalid as a number; the expected message quotes the
  // first 40 nines and an ellipsis, so a huge entry cannot flood the error box.
  const std::string digits_then_letter = std::string(10000, '9') + "x";
  const std::string decimals = std::string(INVALID) + "最多保留小数点后两位，请重新输入！";
  const std::string old_start_infinite = std::string(INVALID) + "码带起点必须是有限的数字";
  const std::string old_end_infinite = std::string(INVALID) + "码带终点必须是有限的数字";
  // The argument is the parsed value as the message prints it, which can differ from the entry:
  // 1e309 is expected as inf, -nan as nan and 1e-5 as 1e-05.
  const auto new_start_undecidable = [](const char* text) {
    return std::string(GENERAL) + "无法确定码带起点的小数位数: " + text;
  };
  const auto new_end_undecidable = [](const char* text) {
    return std::string(GENERAL) + "无法确定码带终点的小数位数: " + text;
  };
  // For texts refused alike whichever window and field they are typed in.
  const auto all_four = [](const std::string& message) {
    return std::array<std::string, 4>{message, message, message, message};
  };

  const struct {
    // A std::string rather than a C string, so that the entry holding a NUL byte keeps all three
    // of its bytes; it is built with an explicit length for the same reason.
    std::string text;
    std::array<std::string, 4> shown;  // old as start, old as end, new as start, new as end
  } cases[] = {
      {"", all_four(refused(""))},
      {"   ", all_four(refused("   "))},
      {"\t\n", all_four(refused("\\x09\\x0a"))},
      {"１２", {"12.0_4800.0.html", "0.0_12.0.html", "12.0_4800.0.html", "0.0_12.0.html"}},
      {"\u3000１２.５\u3000", {"12.5_4800.0.html", "0.0_12.5.html", "12.5_4800.0.html", "0.0_12.5.html"}},
      {"１２．５", all_four(refused("１２．５"))},
      {"٣.٥", {"3.5_4800.0.html", "0.0_3.5.html", "3.5_4800.0.html", "0.0_3.5.html"}},
      {"1_000", {"1000.0_4800.0.html", "0.0_1000.0.html", "1000.0_4800.0.html", "0.0_1000.0.html"}},
      {"1__000", all_four(refused("1__000"))},
      {"_1", all_four(refused("_1"))},
      {"1_", all_four(refused("1_"))},
      {"inf",
       {old_start_infinite, old_end_infinite, new_start_undecidable("inf"), new_end_undecidable("inf")}},
      {"-nan",
       {old_start_infinite, old_end_infinite, new_start_undecidable("nan"), new_end_undecidable("nan")}},
      {"1e309",
       {old_start_infinite, old_end_infinite, new_start_undecidable("inf"), new_end_undecidable("inf")}},
      {"-1e309",
       {old_start_infinite, old_end_infinite, new_start_undecidable("-inf"), new_end_undecidable("-inf")}},
      {"0x10", all_four(refused("0x10"))},
      {ten_thousand_digits,
       {old_start_infinite, old_end_infinite, new_start_undecidable("inf"), new_end_undecidable("inf")}},
      {ten_thousand_decimals,
       {"0.0_4800.0.html", std::string(INVALID) + "码带终点必须大于零", "0.0_4800.0.html",
        std::string(INVALID) + "码带终点必须大于零"}},
      {digits_then_letter, all_four(refused(std::string(40, '9') + "…"))},
      {std::string("1\0002", 3), all_four(refused("1\\x002"))},
      {"\u200f5", all_four(refused("\\u200f5"))},
      {"5\u200e", all_four(refused("5\\u200e"))},
      {"\u202e5\u202c", all_four(refused("\\u202e5\\u202c"))},
      {"\xff", all_four(refused("\\xff"))},
      {"−5", all_four(refused("−5"))},
      {"-0",
       {"-0.0_4800.0.html", std::string(INVALID) + "码带终点必须大于零", "-0.0_4800.0.html",
        std::string(INVALID) + "码带终点必须大于零"}},
      {"+5", {"5.0_4800.0.html", "0.0_5.0.html", "5.0_4800.0.html", "0.0_5.0.html"}},
      {"12.340", {"12.34_4800.0.html", "0.0_12.34.html", "12.34_4800.0.html", "0.0_12.34.html"}},
      {"1.234", all_four(decimals)},
      {"1e-5",
       {"1e-05_4800.0.html", "0.0_1e-05.html", new_start_undecidable("1e-05"), new_end_undecidable("1e-05")}},
      {"1e16",
       {std::string(INVALID) + "码带终点必须大于码带起点", "0.0_1e+16.html", new_start_undecidable("1e+16"),
        new_end_undecidable("1e+16")}},
      {"4800.01",
       {std::string(INVALID) + "码带终点必须大于码带起点", "0.0_4800.01.html",
        std::string(INVALID) + "码带终点必须大于起点", std::string(INVALID) + "码带终点必须小于或等于4800"}},
  };
  for (const auto& c : cases) {
    // The trace cuts the text to 60 bytes to keep failures readable; the byte count still tells
    // the very long entries apart.
    SCOPED_TRACE(testing::Message() << "text '" << c.text.substr(0, 60) << "' (" << c.text.size()
                                    << " bytes)");
    // The four calls must follow the order of the shown array. The entry 4800.01 shows why each
    // position counts: the old window accepts it as an end, the new one refuses it for exceeding
    // 4800, and as a start it lies beyond the end 4800 in both.
    EXPECT_EQ(old_parent(c.text, "4800"), c.shown[0]);
    EXPECT_EQ(old_parent("0", c.text), c.shown[1]);
    EXPECT_EQ(new_tape(c.text, "4800"), c.shown[2]);
    EXPECT_EQ(new_tape("0", c.text), c.shown[3]);
  }
}

// The sub-tape page (parent 0 to 20 m) names its values by the sub-tape labels, and the switch to it by its
// own prefix.
TEST_F(BadInputTest, SubTapePageAndItsSwitchNameTheirOwnValues) {
  // Each row breaks at most one rule, so its message identifies the check that fired: 19.5 to
  // 20.01 is ordered but leaves the parent, 3 to 2 lies inside it but is reversed.
  const struct {
    const char* start;
    const char* end;
    std::string shown;
  } generate[] = {
      {"１", "２", "0.0_20.0_sub_1.0_2.0.html"},
      {"nan", "5", std::string(INVALID) + "子码带起点必须是有限的数字"},
      {"0", "1e309", std::string(INVALID) + "子码带终点必须是有限的数字"},
      {"19.5", "20.01", std::string(INVALID) + "子码带必须在母码带 0.0~20.0 m 范围内"},
      {"3", "2", std::string(INVALID) + "子码带终点必须大于子码带起点"},
      {"", "1", refused("")},
  };
  for (const auto& c : generate) EXPECT_EQ(old_sub(c.start, c.end), c.shown) << c.start << ", " << c.end;

  // The parsed range is discarded; the fixed word "switched" only records that the entries were
  // accepted.
  const auto switch_shows = [](std::string_view start, std::string_view end) {
    try {
      (void)old_tape::_parse_range(start, end);
      return std::string("switched");
    } catch (...) {
      // The parent_entries scene replaces the prefix a Generate click would show, while the reason
      // itself stays the same.
      return shown_failure(FailureScene::parent_entries, std::current_exception()).text;
    }
  };
  EXPECT_EQ(switch_shows("", "20"), std::string(NO_PARENT) + "不是有效的数字: ''");
  EXPECT_EQ(switch_shows("inf", "20"), std::string(NO_PARENT) + "码带起点必须是有限的数字");
  // Full-width digits and surrounding ideographic spaces must pass here just as they do on a
  // Generate click.
  EXPECT_EQ(switch_shows("\u3000０\u3000", "２０"), "switched");
}

}  // namespace
}  // namespace tape
