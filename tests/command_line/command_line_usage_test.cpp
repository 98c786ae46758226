// A whole number on a command line is decimal digits and nothing else: CLI11's own conversion would read
// "010" as eight and "0x10" as sixteen.
#include "command_line_usage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace tape {
namespace {

struct Parsed {
  int status;
  std::int64_t value;
  std::string err;
};

Parsed parse_count(const std::string& text) {
  CLI::App app{"", "tool"};
  speak_chinese(app, {"tool", "tool [--count N]", {}});
  std::int64_t value = -7;
  app.add_option("--count", value)->transform(decimal_whole_number(0, 999));
  std::vector<std::string> words{text, "--count"};  // CLI11 takes the words last first
  try {
    app.parse(words);
    return {0, value, ""};
  } catch (const CLI::ParseError& e) {
    std::ostringstream out, err;
    return {exit_on_parse_error(app, e, out, err), value, err.str()};
  }
}

TEST(DecimalWholeNumber, ReadsDecimalDigitsAndNothingElse) {
  const std::pair<const char*, std::int64_t> accepted[] = {
      {"0", 0}, {"00", 0}, {"7", 7}, {"010", 10}, {"0999", 999}, {"999", 999},
  };
  for (const auto& [text, value] : accepted) {
    SCOPED_TRACE(text);
    const Parsed parsed = parse_count(text);
    EXPECT_EQ(parsed.status, 0) << parsed.err;
    EXPECT_EQ(parsed.value, value);
  }
  const char* const refused[] = {
      "1000", "-1", "+1", "0x10", "0b1", "1e2", "1.0", " 1", "1 ", "", "١", "９", "99999999999999999999"};
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    const Parsed parsed = parse_count(text);
    EXPECT_EQ(parsed.status, 2);
    EXPECT_EQ(parsed.err,
              std::string("命令行无效: --count 的值无效: 应为 0 到 999 之间的整数（十进制），而不是 '") +
                  text + "'\n用法: tool [--count N]\n详见 tool --help\n");
  }
}

}  // namespace
}  // namespace tape
