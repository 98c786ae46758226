#include "tapegen.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app_folders.h"
#include "command_line_usage.h"
#include "console.h"
#include "failure_line.h"
#include "failure_text.h"
#include "failures.h"
#include "file_system.h"
#include "paper.h"
#include "photo_commands.h"
#include "photo_module_loader.h"
#include "piece_margin.h"
#include "print_file.h"
#include "print_module_loader.h"
#include "tape_arithmetic.h"
#include "tape_commands.h"
#include "tape_kinds.h"
#include "tapegen_text.h"

namespace tape::cli {

namespace {

// "[--new | --parent START END]": the options that name the kind of the photos' tape.
std::string hint_options_usage() {
  std::string text;
  for (const PhotoHintOption& option : kinds::photo_hint_options()) {
    text += (text.empty() ? "[" : " | ") + option.name;
    if (!option.value_names.empty()) text += " " + option.value_names;
  }
  return text.empty() ? text : text + "]";
}

// Each command's usage line, in the order the help lists them: the kinds' tape commands (their options in one
// column), the photo commands, the print commands.
std::vector<std::pair<std::string, std::string>> usage_lines() {
  std::vector<std::pair<std::string, std::string>> lines;
  for (const TapeCommand& command : kinds::tape_commands()) {
    std::string line = std::string(PROGRAM) + " " + command.name;
    for (const auto& [value, meaning] : command.values) line += " " + value;
    lines.emplace_back(command.name, line);
  }
  std::size_t width = 0;
  for (const auto& [name, line] : lines) width = std::max(width, line.size());
  for (auto& [name, line] : lines) line += std::string(width + 2 - line.size(), ' ') + TAPE_OPTIONS_USAGE;
  const std::string hints = hint_options_usage();
  lines.emplace_back("locate", std::string(LOCATE_USAGE) + " " + hints + " " + LOCATE_OPTIONS_USAGE);
  lines.emplace_back("repair", std::string(REPAIR_USAGE) + " " + hints + " " + REPAIR_OPTIONS_USAGE);
  for (const auto& [name, line] : PRINT_USAGE_LINES) lines.emplace_back(name, line);
  return lines;
}

CommandUsage tapegen_usage() {
  CommandUsage usage{PROGRAM, {}, {}};
  for (const auto& [name, line] : usage_lines()) {
    usage.all += (usage.all.empty() ? "" : "\n") + std::string(line);
    usage.commands.emplace_back(name, line);
  }
  usage.all += "\n" + std::string(HELP_USAGE);
  return usage;
}

std::string description() {
  std::string text = INTRODUCTION;
  for (const auto& [name, line] : usage_lines()) {
    std::string shown(line);
    for (std::size_t at = shown.find('\n'); at != std::string::npos; at = shown.find('\n', at + 3))
      shown.replace(at, 1, "\n  ");
    text += "\n  " + shown;
  }
  return text;
}

// What one tape command of a command line asks for.
struct CommandLine {
  std::string command;
  std::vector<std::string> values;  // metres exactly as typed, for the entry checks
  std::optional<std::string> codes;
  std::optional<std::string> out;
  std::optional<std::string> paper;
};

// The options every tape command takes.
void add_output_options(CLI::App& command, CommandLine& line) {
  command.add_option("--codes", line.codes, CODES_OPTION_TEXT)->type_name("DIR");
  command.add_option("--out", line.out, OUT_OPTION_TEXT)->type_name("DIR");
  command.add_option("--pdf", line.paper, PDF_OPTION_TEXT)->type_name("PAPER");
}

// A kind's tape command with its values, in order, and the output options.
CLI::App* add_tape_command(CLI::App& app, CommandLine& line, const TapeCommand& kind_command) {
  CLI::App* command = add_command(app, kind_command.name, kind_command.description);
  line.command = kind_command.name;
  line.values.resize(kind_command.values.size());
  std::size_t k = 0;
  for (const auto& [value, meaning] : kind_command.values) {
    command->add_option(value, line.values[k++], meaning)->required()->type_name("");
  }
  add_output_options(*command, line);
  return command;
}

// What a photo command's options that name a kind were given: a flag, or the option's values.
struct HintGiven {
  bool flag = false;
  std::vector<std::string> values;
};

// The option that named the kind, and its values, into the photo command's line.
void take_hint(const std::vector<HintGiven>& given, PhotoCommandLine& line) {
  const std::vector<PhotoHintOption> options = kinds::photo_hint_options();
  for (std::size_t k = 0; k < given.size() && k < options.size(); ++k) {
    if (!given[k].flag && given[k].values.empty()) continue;
    line.hint_option = options[k].name;
    line.hint_values = given[k].values;
  }
}

// A photo command with its photos and options.
CLI::App* add_photo_command(CLI::App& app, PhotoCommandLine& line, std::vector<HintGiven>& given,
                            const char* name, const char* description, bool makes_a_piece) {
  CLI::App* command = add_command(app, name, description);
  command->add_option("PHOTO", line.photos, PHOTO_VALUE_TEXT)->required()->type_name("");
  // The kinds' options that name the tape, each excluding the others. Values are taken as they are, so that a
  // parent end such as "-inf" reaches the kind's entry checks.
  std::vector<CLI::Option*> named;
  const std::vector<PhotoHintOption> options = kinds::photo_hint_options();
  given.resize(options.size());
  for (std::size_t k = 0; k < options.size(); ++k) {
    const PhotoHintOption& option = options[k];
    CLI::Option* added = nullptr;
    if (option.value_names.empty()) {
      added = command->add_flag(option.name, given[k].flag, option.description);
    } else {
      const auto count =
          static_cast<int>(std::count(option.value_names.begin(), option.value_names.end(), ' ') + 1);
      added = command->add_option(option.name, given[k].values, option.description)
                  ->type_size(count)
                  ->expected(1)
                  ->type_name(option.value_names);
    }
    for (CLI::Option* other : named) added->excludes(other);
    named.push_back(added);
  }
  command->add_flag("--json", line.json, JSON_OPTION_TEXT);
  if (makes_a_piece) {
    command->add_option("--margin", line.margin, margin_option_text(repair::MAX_MARGIN_COLUMNS))
        ->transform(decimal_whole_number(0, repair::MAX_MARGIN_COLUMNS))
        ->type_name("N")
        ->capture_default_str();
    command->add_option("--pdf", line.paper, PIECE_PDF_OPTION_TEXT)->type_name("PAPER");
    command->add_option("--codes", line.codes, PIECE_CODES_OPTION_TEXT)->type_name("DIR");
    command->add_option("--out", line.out, PIECE_OUT_OPTION_TEXT)->type_name("DIR");
  }
  return command;
}

// The print commands with their files and options.
struct PrintCommands {
  CLI::App* print;
  CLI::App* printers;
  CLI::App* calibrate;
};

PrintCommands add_print_commands(CLI::App& app, PrintCommandLine& print_line,
                                 PrintCommandLine& calibrate_line) {
  CLI::App* print = add_command(app, "print", PRINT_COMMAND_TEXT);
  print->add_option("PDF", print_line.files, PRINT_FILES_VALUE_TEXT)->required()->type_name("");
  print->add_option("--printer", print_line.printer, PRINT_PRINTER_OPTION_TEXT)->type_name("NAME");
  CLI::App* printers = add_command(app, "printers", PRINTERS_COMMAND_TEXT);
  CLI::App* calibrate = add_command(app, "calibrate", CALIBRATE_COMMAND_TEXT);
  CLI::Option* list = calibrate->add_flag("--list", calibrate_line.list, LIST_OPTION_TEXT);
  calibrate->add_option("--printer", calibrate_line.printer, CALIBRATE_PRINTER_OPTION_TEXT)
      ->type_name("NAME")
      ->excludes(list);
  calibrate->add_option("--paper", calibrate_line.paper, PAPER_OPTION_TEXT)
      ->type_name("PAPER")
      ->excludes(list);
  CLI::Option* measured = calibrate->add_option("--measured", calibrate_line.measured, MEASURED_OPTION_TEXT)
                              ->type_size(2)
                              ->expected(1)
                              ->type_name("ALONG ACROSS")
                              ->excludes(list);
  calibrate->add_flag("--reset", calibrate_line.reset, RESET_OPTION_TEXT)->excludes(list)->excludes(measured);
  return {print, printers, calibrate};
}

// The words of the command line as CLI11 is to read them: "--pdf=" (an option with an empty value written
// with its equals sign) as the option and an empty value, since CLI11 would read it as the option waiting for
// the next word.
std::vector<std::string> command_words(const std::vector<std::string>& args) {
  std::vector<std::string> words;
  for (const std::string& arg : args) {
    if (arg.starts_with("--") && arg.size() > 3 && arg.ends_with('=') && arg.find('=') == arg.size() - 1) {
      words.push_back(arg.substr(0, arg.size() - 1));
      words.emplace_back();
    } else {
      words.push_back(arg);
    }
  }
  return words;
}

// Every command of tapegen, and where each puts what its command line says.
struct Commands {
  std::vector<TapeCommand> kinds = kinds::tape_commands();
  std::vector<CommandLine> tape_lines = std::vector<CommandLine>(kinds.size());
  std::vector<CLI::App*> tape;
  PhotoCommandLine locate_line, repair_line;
  std::vector<HintGiven> locate_hint, repair_hint;
  CLI::App* locate = nullptr;
  CLI::App* repair = nullptr;
  PrintCommandLine print_line, calibrate_line;
  PrintCommands print{};
};

void add_commands(CLI::App& app, Commands& commands) {
  for (std::size_t k = 0; k < commands.kinds.size(); ++k) {
    commands.tape.push_back(add_tape_command(app, commands.tape_lines[k], commands.kinds[k]));
  }
  commands.locate = add_photo_command(app, commands.locate_line, commands.locate_hint, "locate",
                                      LOCATE_COMMAND_TEXT, false);
  commands.repair =
      add_photo_command(app, commands.repair_line, commands.repair_hint, "repair", REPAIR_COMMAND_TEXT, true);
  commands.print = add_print_commands(app, commands.print_line, commands.calibrate_line);
}

int run_photo(bool locate, PhotoCommandLine line, const std::vector<HintGiven>& hint,
              const std::filesystem::path& app_dir, std::ostream& out, std::ostream& err,
              std::stop_token stop) {
  take_hint(hint, line);
  // Standard output carries the one answer a script reads.
  std::optional<ProgressLinesOff> quiet;
  if (line.json) quiet.emplace();
  AppFolders folders = folders_beside(app_dir);
  if (line.codes) folders.code_folder = path_from_utf8(*line.codes);
  if (line.out) folders.output_folder = path_from_utf8(*line.out);
  return run_photo_command(locate, line, folders, out, err, std::move(stop));
}

// A kind's tape command: the paper, the kind and its entries (a sub-tape's parent first, as the window's
// switch to its page checks it), the plan, the generation; each refusal in its scene.
int run_tape(const CommandLine& line, const TapeCommand& kind_command, const std::filesystem::path& app_dir,
             std::ostream& err, std::stop_token stop) {
  GenerationOptions options;
  try {
    if (line.paper) options.print_files = print::print_files_on(print::parse_paper(*line.paper));
  } catch (...) {
    return report_failure(err, FailureScene::print_paper);
  }
  AppFolders folders = folders_beside(app_dir);
  if (line.codes) folders.code_folder = path_from_utf8(*line.codes);
  if (line.out) folders.output_folder = path_from_utf8(*line.out);

  KindEntries entries;
  try {
    entries = kind_command.entries(line.values);
  } catch (...) {
    return report_failure(err, FailureScene::parent_entries);
  }
  GenerationJob job;
  try {
    job = entries.kind->plan(entries.start, entries.end, folders);
  } catch (...) {
    return report_failure(err, entries.kind->entry_scene());
  }
  try {
    entries.kind->generate(job, options, std::move(stop));
  } catch (...) {
    return report_failure(err, FailureScene::generation);
  }
  return EXIT_OK;
}

int run_print(const Commands& commands, CLI::App& app, std::ostream& out, std::ostream& err,
              std::stop_token stop) {
  if (commands.print.print->parsed())
    return run_print_command(TAPEGEN_PRINT_FILES, commands.print_line, out, err, std::move(stop));
  if (commands.print.printers->parsed())
    return run_print_command(TAPEGEN_PRINT_PRINTERS, commands.print_line, out, err, std::move(stop));
  const PrintCommandLine& line = commands.calibrate_line;
  // Without --list, the printer and the paper are both needed.
  for (const auto& [given, name] :
       {std::pair{line.printer.has_value(), "--printer"}, std::pair{line.paper.has_value(), "--paper"}}) {
    if (!line.list && !given) return exit_on_parse_error(app, CLI::RequiredError(name), out, err);
  }
  return run_print_command(TAPEGEN_PRINT_CALIBRATE, line, out, err, std::move(stop));
}

}  // namespace

int run_tapegen(const std::vector<std::string>& args, const std::filesystem::path& app_dir, std::ostream& out,
                std::ostream& err, std::stop_token stop) {
  CLI::App app{description(), PROGRAM};
  speak_chinese(app, tapegen_usage());
  app.footer(FOOTER);
  app.require_subcommand(1);
  Commands commands;
  add_commands(app, commands);
  // CLI11 takes the words in reverse order.
  std::vector<std::string> reversed = values_kept_as_values(app, command_words(args));
  std::reverse(reversed.begin(), reversed.end());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    return exit_on_parse_error(app, e, out, err);
  }
  if (commands.print.print->parsed() || commands.print.printers->parsed() ||
      commands.print.calibrate->parsed()) {
    return run_print(commands, app, out, err, std::move(stop));
  }
  if (commands.locate->parsed()) {
    return run_photo(true, commands.locate_line, commands.locate_hint, app_dir, out, err, std::move(stop));
  }
  if (commands.repair->parsed()) {
    return run_photo(false, commands.repair_line, commands.repair_hint, app_dir, out, err, std::move(stop));
  }
  const auto chosen =
      std::find_if(commands.tape.begin(), commands.tape.end(), [](CLI::App* c) { return c->parsed(); });
  const auto k = static_cast<std::size_t>(chosen - commands.tape.begin());
  return run_tape(commands.tape_lines[k], commands.kinds[k], app_dir, err, std::move(stop));
}

}  // namespace tape::cli
