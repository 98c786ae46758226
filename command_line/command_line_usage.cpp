/*
 * Stands between a tool and CLI11 on both sides of the parse. A tool calls speak_chinese first,
 * then adds its options and commands, and passes its words through values_kept_as_values before
 * CLI11 parses them. When the parse fails, exit_on_parse_error has CLI11 run the failure message
 * that speak_chinese installed, which is usage_error_text. That sorts the error by type and picks
 * names out of CLI11's English wording, so the helpers depend on that wording; where they do not
 * recognise it they return empty text and CLI11's own message is shown.
 */
#include "command_line_usage.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "failure_text.h"

namespace tape {

namespace {

// CLI11's help labels, in Chinese.
constexpr std::pair<const char*, const char*> HELP_LABELS[] = {
    {"Usage", "用法"},       {"OPTIONS", "选项"},  {"SUBCOMMAND", "命令"},       {"SUBCOMMANDS", "命令"},
    {"Positionals", "参数"}, {"REQUIRED", "必填"}, {"Excludes", "不能与之同用"}, {"Needs", "需要"},
};

std::string joined(const std::vector<std::string>& words, std::string_view separator) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += separator;
    text += word;
  }
  return text;
}

// The command CLI11 was parsing when it failed: the one chosen, or the tool itself.
const CLI::App& failing_command(const CLI::App& app) {
  // Without a filter CLI11 lists the commands this parse reached, not those declared. The result
  // is `app` itself when there are none, which usage_error_text detects by comparing addresses.
  const std::vector<CLI::App*> chosen = app.get_subcommands();
  return chosen.empty() ? app : *chosen.back();
}

const CLI::Option* option_named(const CLI::App& command, const std::string& name) {
  if (name.empty()) return nullptr;
  return command.get_option_no_throw(name);
}

// "END（码带终点，米）", or the name alone when it has no description.
std::string described(const CLI::App& command, const std::string& name) {
  const CLI::Option* option = option_named(command, name);
  if (!option || option->get_description().empty()) return name;
  return name + "（" + option->get_description() + "）";
}

std::string commands_text(const CLI::App& app) {
  std::vector<std::string> names;
  // The always-true filter makes CLI11 list the declared commands instead of the parsed ones.
  for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
    names.push_back(command->get_name());
  }
  return joined(names, "、");
}

// CLI11 starts most messages with the argument's name and a colon ("--out: 1 required DIR missing").
std::string name_before_colon(const std::string& message) {
  const std::size_t colon = message.find(':');
  return colon == std::string::npos ? std::string() : message.substr(0, colon);
}

std::string after(const std::string& message, std::string_view marker) {
  const std::size_t at = message.find(marker);
  return at == std::string::npos ? std::string() : message.substr(at + marker.size());
}

// A missing argument and a missing command arrive as the same error type with the same ending.
// "END is required" has 15 characters, and dropping the 12 of the ending leaves "END"; "A
// subcommand is required" names no argument and falls through to the leftover words. The length
// test comes first so that the subtraction cannot wrap.
std::string missing_text(const CLI::App& app, const std::string& message) {
  const std::string required = " is required";
  const bool names_one = message.size() > required.size() &&
                         message.compare(message.size() - required.size(), required.size(), required) == 0 &&
                         message.rfind("A subcommand", 0) != 0;
  if (names_one) {
    return "缺少 " + described(failing_command(app), message.substr(0, message.size() - required.size()));
  }
  // No command chosen: the words CLI11 could not place are what the user meant for one.
  const std::vector<std::string> left = app.remaining(true);
  if (!left.empty()) {
    const bool option = left.front().rfind('-', 0) == 0;
    return (option ? "不认识的选项 '" : "不认识的命令 '") + left.front() +
           "'，可用的命令: " + commands_text(app);
  }
  return "缺少命令，可用的命令: " + commands_text(app);
}

// Only a leading "--" marks an option here, so a surplus "-5" is reported as a value, in line with
// values_kept_as_values. Leftovers "--bogus" and "2" give "不认识的选项: --bogus；多余的参数: 2".
std::string extras_text(const CLI::App& app) {
  std::vector<std::string> options;
  std::vector<std::string> values;
  for (const std::string& word : app.remaining(true)) {
    // The separator may have been added by values_kept_as_values, so it is not reported as
    // something the user typed.
    if (word == "--") continue;
    (word.rfind("--", 0) == 0 ? options : values).push_back(word);
  }
  std::vector<std::string> parts;
  if (!options.empty()) parts.push_back("不认识的选项: " + joined(options, " "));
  if (!values.empty()) parts.push_back("多余的参数: " + joined(values, " "));
  return joined(parts, "；");
}

// Rebuilds the reason from the option's own counts, taking only the name from the message: before
// a colon, or between " arguments to " and a comma. With a minimum of 2, no values reads as
// missing, one as "需要 2 个值", and two or more as an option given twice.
std::string count_text(const CLI::App& app, const std::string& message) {
  std::string name = name_before_colon(message);
  if (name.empty())
    name = after(message, " arguments to ").substr(0, after(message, " arguments to ").find(','));
  const CLI::Option* option = option_named(failing_command(app), name);
  if (!option) return {};
  const std::size_t given = option->results().size();
  // Clamped before the cast, since a negative minimum would become a huge unsigned count.
  const auto least = static_cast<std::size_t>(std::max(option->get_items_expected_min(), 0));
  const std::string type = option->get_type_name();
  if (given == 0) return name + " 后面缺少 " + (type.empty() ? "值" : type);
  if (given < least) {
    return name + " 需要 " + std::to_string(least) + " 个值" + (type.empty() ? "" : "（" + type + "）") +
           "，只给了 " + std::to_string(given) + " 个";
  }
  return name + " 只能给一次";
}

// "Could not convert: --from = abc" becomes "--from 的值无效: 'abc'". The split is at the first " = ",
// so a value that contains one itself stays whole.
std::string conversion_text(const std::string& message) {
  const std::string converting = after(message, "Could not convert: ");
  const std::size_t equals = converting.find(" = ");
  if (equals != std::string::npos) {
    return converting.substr(0, equals) + " 的值无效: '" + converting.substr(equals + 3) + "'";
  }
  if (message.find("too many inputs for a flag") != std::string::npos) {
    return name_before_colon(message) + " 不带值";
  }
  return {};
}

template <typename Kind>
bool is(const CLI::Error& error) {
  return dynamic_cast<const Kind*>(&error) != nullptr;
}

// "A 和 B 不能同时使用" from CLI11's "A excludes B": the two names with `between` and `after` around the
// second.
std::string pair_text(const std::string& message, std::string_view joint, std::string_view between,
                      std::string_view after) {
  // The second name starts after the joint: in "--new excludes --parent" the joint is found at 5
  // and is 10 long, so the name begins at 15.
  const std::size_t at = message.find(joint);
  if (at == std::string::npos) return {};
  return message.substr(0, at) + std::string(between) + message.substr(at + joint.size()) +
         std::string(after);
}

// What is wrong, in Chinese; empty for a failure this table does not know. Some of CLI11's errors carry the
// command's name where others carry their own, so each is known by its type.
std::string what_is_wrong(const CLI::App& app, const CLI::Error& error) {
  const std::string message = error.what();
  if (is<CLI::RequiredError>(error)) return missing_text(app, message);
  if (is<CLI::ExtrasError>(error)) return extras_text(app);
  if (is<CLI::ExcludesError>(error)) return pair_text(message, " excludes ", " 和 ", " 不能同时使用");
  if (is<CLI::RequiresError>(error)) return pair_text(message, " requires ", " 需要与 ", " 同用");
  if (is<CLI::ArgumentMismatch>(error)) return count_text(app, message);
  if (is<CLI::ConversionError>(error)) return conversion_text(message);
  if (is<CLI::ValidationError>(error)) {
    const std::size_t colon = message.find(": ");
    if (colon != std::string::npos) {
      return message.substr(0, colon) + " 的值无效: " + message.substr(colon + 2);
    }
  }
  return {};
}

}  // namespace

void speak_chinese(CLI::App& app, CommandUsage usage) {
  // The group has to be set before the help flag is made, because CLI11 copies the option defaults
  // into an option when it is created.
  app.option_defaults()->group(OPTIONS_GROUP);
  app.set_help_flag("-h,--help", HELP_FLAG_TEXT);
  for (const auto& [label, text] : HELP_LABELS) app.get_formatter()->label(label, text);
  // The callback owns its copy of the usage, as it runs long after this call has returned.
  app.failure_message([usage = std::move(usage)](const CLI::App* parsed, const CLI::Error& error) {
    return usage_error_text(*parsed, error, usage);
  });
}

CLI::App* add_command(CLI::App& app, const std::string& name, const std::string& description) {
  CLI::App* command = app.add_subcommand(name, description)->group(COMMANDS_GROUP);
  // A command takes its help flag from the tool before it takes the tool's option defaults.
  if (CLI::Option* help = command->get_help_ptr()) help->group(OPTIONS_GROUP);
  return command;
}

std::string usage_error_text(const CLI::App& app, const CLI::Error& error, const CommandUsage& usage) {
  std::string wrong = what_is_wrong(app, error);
  // A failure the table does not know still says, in CLI11's words, what it is.
  if (wrong.empty()) wrong = error.what();
  std::string usage_line = usage.all;
  std::string help = usage.program + " --help";
  const CLI::App& command = failing_command(app);
  if (&command != &app) {
    for (const auto& [name, line] : usage.commands) {
      // A command without an entry in `usage.commands` keeps the whole usage set above.
      if (name == command.get_name()) usage_line = line;
    }
    help = usage.program + " " + command.get_name() + " --help";
  }
  std::string text = USAGE_ERROR_PREFIX + wrong + "\n用法:";
  // One form on the line itself; several, each on a line of its own below it.
  if (usage_line.find('\n') == std::string::npos) {
    text += " " + usage_line;
  } else {
    // For "a\nb" the pieces end at 1 and 3; start then becomes 4, past the size, and the loop
    // stops. The min turns "no further line feed" into the end of the text.
    for (std::size_t start = 0; start <= usage_line.size();) {
      const std::size_t end = std::min(usage_line.find('\n', start), usage_line.size());
      text += "\n  " + usage_line.substr(start, end - start);
      start = end + 1;
    }
  }
  return text + "\n详见 " + help + "\n";
}

// CLI11 takes an empty return as acceptance and any other text as the refusal, and the validator
// may rewrite the text it is given.
CLI::Validator decimal_whole_number(std::int64_t least, std::int64_t most) {
  return CLI::Validator(
      [least, most](std::string& text) -> std::string {
        const std::string refusal = "应为 " + std::to_string(least) + " 到 " + std::to_string(most) +
                                    " 之间的整数（十进制），而不是 '" + text + "'";
        const bool digits = !text.empty() && std::all_of(text.begin(), text.end(),
                                                         [](char c) { return c >= '0' && c <= '9'; });
        if (!digits) return refusal;
        // Zeros alone give npos, so the min keeps the last digit: "000" becomes "0" and "010"
        // becomes "10". The subtraction relies on the empty text having been refused already.
        const std::size_t first = std::min(text.find_first_not_of('0'), text.size() - 1);
        const std::string_view number = std::string_view(text).substr(first);
        std::int64_t value = 0;
        const auto [end, failure] = std::from_chars(number.data(), number.data() + number.size(), value);
        // Digits too many for 64 bits make from_chars fail, so they get the same refusal as a
        // number out of range.
        if (failure != std::errc() || end != number.data() + number.size() || value < least || value > most) {
          return refusal;
        }
        text = std::string(number);
        return {};
      },
      "", "decimal whole number");
}

// If --out needs one argument, "make -5 --out d -.5" becomes "make --out d -- -5 -.5": options
// move ahead of the values, and each group keeps its order.
std::vector<std::string> values_kept_as_values(const CLI::App& app, const std::vector<std::string>& words) {
  std::vector<std::string> arranged;
  std::size_t next = 0;
  const CLI::App* command = &app;
  if (!app.get_subcommands([](const CLI::App*) { return true; }).empty()) {
    // Words before the command's name are the tool's own and stay as they are.
    for (; next < words.size(); ++next) {
      const std::string& word = words[next];
      arranged.push_back(word);
      const std::vector<const CLI::App*> named =
          app.get_subcommands([&word](const CLI::App* sub) { return sub->check_name(word); });
      if (!named.empty()) {
        command = named.front();
        ++next;
        break;
      }
    }
    // No command was named, so every word has already been copied in its place.
    if (command == &app) return arranged;
  }
  const std::size_t command_end = next;
  std::vector<std::string> values;
  while (next < words.size()) {
    const std::string& word = words[next++];
    if (word == "--") {
      values.insert(values.end(), words.begin() + static_cast<std::ptrdiff_t>(next), words.end());
      break;
    }
    const bool long_option = word.size() > 2 && word.rfind("--", 0) == 0;
    // CLI11 is asked about two-character words, so "-5" stays a value unless the command declares
    // an option of that name.
    const bool short_option = word.size() == 2 && word[0] == '-' && command->get_option_no_throw(word);
    if (!long_option && !short_option) {
      values.push_back(word);
      continue;
    }
    arranged.push_back(word);
    // The value is already inside the word, so the next word does not belong to this option.
    if (word.find('=') != std::string::npos) continue;
    // CLI11 takes the arguments an option needs whatever they look like; they go with it.
    const CLI::Option* option = command->get_option_no_throw(word);
    // An unknown option takes nothing and is left for CLI11 to report. If either minimum is 0 the
    // option takes nothing either, and the word after it is judged on its own.
    const int needed = option ? std::min(option->get_type_size_min(), option->get_items_expected_min()) : 0;
    if (words.size() - next < static_cast<std::size_t>(needed)) {
      // An option short of its arguments: CLI11 says so best from the words as they were.
      arranged.resize(command_end);
      arranged.insert(arranged.end(), words.begin() + static_cast<std::ptrdiff_t>(command_end), words.end());
      return arranged;
    }
    for (int k = 0; k < needed; ++k) arranged.push_back(words[next++]);
  }
  if (!values.empty()) {
    arranged.emplace_back("--");
    arranged.insert(arranged.end(), values.begin(), values.end());
  }
  return arranged;
}

// CLI11's various error codes collapse into one exit status; only its 0, as after help, counts as
// success.
int exit_on_parse_error(const CLI::App& app, const CLI::ParseError& error, std::ostream& out,
                        std::ostream& err) {
  return app.exit(error, out, err) == 0 ? EXIT_OK : EXIT_INVALID_INPUT;
}

}  // namespace tape
