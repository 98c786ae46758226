// How the command-line tools take their command lines through CLI11, in Chinese: the help's labels, every
// usage error as one Chinese line naming the offending argument followed by the command's usage line, values
// that begin with a minus ("-inf", "-.5") taken as values, whole numbers read as decimal digits only, and
// the exit status after help or a usage error. One place for every tool; pure functions of their arguments.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tape {

inline constexpr char USAGE_ERROR_PREFIX[] = "命令行无效: ";
inline constexpr char HELP_FLAG_TEXT[] = "显示本说明并退出";
inline constexpr char OPTIONS_GROUP[] = "选项";
inline constexpr char COMMANDS_GROUP[] = "命令";

// What a tool shows after a usage error: its whole usage while no command was chosen (or for a tool without
// commands), otherwise the chosen command's usage line.
struct CommandUsage {
  std::string program;                                        // "tapegen"
  std::string all;                                            // the whole usage, one line per form
  std::vector<std::pair<std::string, std::string>> commands;  // a command's name and its usage line
};

// Sets up `app` to speak Chinese: its help flag and the labels and option group of its help, and its failure
// message (usage_error_text with `usage`). Call before adding options and commands, which take their help
// flag and option group from `app`.
void speak_chinese(CLI::App& app, CommandUsage usage);

// Adds the command `name` to a tool set up by speak_chinese, listed under "命令" in its help, with its help
// flag among its "选项".
CLI::App* add_command(CLI::App& app, const std::string& name, const std::string& description);

// What a usage error says, in lines: "命令行无效: " and what is wrong, naming the argument ("缺少
// END（码带终点， 米）", "多余的参数: 2", "不认识的选项: --bogus", "--new 和 --parent 不能同时使用",
// "--parent 需要 2 个值 （START END），只给了 1 个", "--margin 的值无效: ..."); then "用法: " and the usage;
// then where the help is. `app` is the tool's app after the failed parse.
[[nodiscard]] std::string usage_error_text(const CLI::App& app, const CLI::Error& error,
                                           const CommandUsage& usage);

// A transform for an option holding a whole number: accepts decimal digits only ("010" is ten; a sign, a
// point, "0x10" or anything else is refused), from `least` to `most`, and hands CLI11 the number without
// leading zeros, so that its conversion never reads octal. Its refusal: "应为 least 到 most
// 之间的整数（十进制）， 而不是 'text'".
[[nodiscard]] CLI::Validator decimal_whole_number(std::int64_t least, std::int64_t most);

// The words of a command line (without the program's name) as CLI11 must get them for a value that begins
// with a minus to stay a value: words up to the command's name as they are; after it, each option of the
// command with the arguments it needs, then "--" and the values in their order. A word is an option when it
// begins with "--" or is one of the command's short options ("-h"); every other word beginning with "-" is a
// value. Words after a "--" of the user's are values.
[[nodiscard]] std::vector<std::string> values_kept_as_values(const CLI::App& app,
                                                             const std::vector<std::string>& words);

// How a tool ends on a command line CLI11 cannot take: CLI11 prints the help asked for (exit 0), or the
// failure message (exit EXIT_INVALID_INPUT).
[[nodiscard]] int exit_on_parse_error(const CLI::App& app, const CLI::ParseError& error, std::ostream& out,
                                      std::ostream& err);

}  // namespace tape
