#include "tapegen.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "app_folders.h"
#include "command_line_exit.h"
#include "console.h"
#include "failure_text.h"
#include "failures.h"
#include "file_system.h"
#include "new_tape_entry.h"
#include "old_tape_entry.h"
#include "paper.h"
#include "photo_commands.h"
#include "print_file.h"

namespace tape::cli {

namespace {

constexpr char DESCRIPTION[] =
    R"(Makes code tapes as the two desktop programs do, and repair pieces from photos; values are metres.
  tapegen old START END                          [--codes DIR] [--out DIR] [--pdf PAPER]
  tapegen sub PARENT_START PARENT_END START END  [--codes DIR] [--out DIR] [--pdf PAPER]
  tapegen new START END                          [--codes DIR] [--out DIR] [--pdf PAPER]
  tapegen locate PHOTO... [--new | --parent START END] [--json]
  tapegen repair PHOTO... [--new | --parent START END] [--margin N] [--pdf PAPER] [--codes DIR] [--out DIR]
                 [--json])";

constexpr char FOOTER[] =
    R"(A new tape's second and later documents are named like the first with _part2, _part3, ... before
.html; a print file has its document's name with .pdf. Progress lines go to standard output. On failure
one line on standard error holds the text the window would show in its error box. A value that begins
with "-" and a letter or "." goes after "--" (tapegen old -- -inf 1).

Exit status: 0 done; 1 the generation or a folder failed; 2 invalid input or a command line not
understood; 130 interrupted (nothing is left half written).
)";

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
  command.add_option("--codes", line.codes, "folder of the code pages (default: code_ims beside tapegen)")
      ->type_name("DIR");
  command.add_option("--out", line.out, "folder for the documents (default: Vantrel beside tapegen)")
      ->type_name("DIR");
  command
      .add_option("--pdf", line.paper, "a print file beside each document: a4, a3, letter or roll:WxL (mm)")
      ->type_name("PAPER");
}

// A tape command with its values, in order, and the output options.
CLI::App* add_tape_command(CLI::App& app, CommandLine& line, const char* name, const char* description,
                           std::initializer_list<const char*> values) {
  CLI::App* command = app.add_subcommand(name, description);
  line.command = name;
  line.values.resize(values.size());
  std::size_t k = 0;
  for (const char* value : values) {
    command->add_option(value, line.values[k++], "metres")->required()->type_name("");
  }
  add_output_options(*command, line);
  return command;
}

// A photo command with its photos and options.
CLI::App* add_photo_command(CLI::App& app, PhotoCommandLine& line, const char* name, const char* description,
                            bool makes_a_piece) {
  CLI::App* command = app.add_subcommand(name, description);
  command->add_option("PHOTO", line.photos, "photos of one stretch of tape (several must agree)")
      ->required()
      ->type_name("");
  CLI::Option* new_tape = command->add_flag("--new", line.new_tape, "the tape is a new tape");
  command->add_option("--parent", line.parent, "the old tape's parent range, in metres")
      ->expected(2)
      ->type_name("START END")
      ->excludes(new_tape);
  command->add_flag("--json", line.json, "answer as one JSON object");
  if (makes_a_piece) {
    command->add_option("--margin", line.margin, "whole columns of the piece each side of the damage (0-50)")
        ->type_name("N")
        ->capture_default_str();
    command->add_option("--pdf", line.paper, "the print file's paper (default a4)")->type_name("PAPER");
    command->add_option("--codes", line.codes, "folder of the code pages")->type_name("DIR");
    command->add_option("--out", line.out, "folder for the piece")->type_name("DIR");
  }
  return command;
}

// The tape kind the command names, and its two entry texts. tapegen sub checks the parent values first, as
// the window's switch to the sub-tape page does.
struct Command {
  std::shared_ptr<const TapeKind> kind;
  std::string_view start;
  std::string_view end;
};

Command command_of(const CommandLine& line) {
  if (line.command == "old")
    return {std::make_shared<old_tape::ParentTape>(), line.values[0], line.values[1]};
  if (line.command == "new") return {std::make_shared<new_tape::NewTape>(), line.values[0], line.values[1]};
  return {old_tape::sub_tape_of(line.values[0], line.values[1]), line.values[2], line.values[3]};
}

int report(std::ostream& err, const ShownFailure& failure) {
  err << failure.text << '\n';
  return failure.exit_status;
}

}  // namespace

int run_tapegen(const std::vector<std::string>& args, const std::filesystem::path& app_dir, std::ostream& out,
                std::ostream& err, std::stop_token stop) {
  CLI::App app{DESCRIPTION, "tapegen"};
  app.footer(FOOTER);
  app.require_subcommand(1);
  std::array<CommandLine, 3> lines;
  const std::array<CLI::App*, 3> commands{
      add_tape_command(app, lines[0], "old", "an old tape; its code book grows with END", {"START", "END"}),
      add_tape_command(app, lines[1], "sub", "a stretch of an old tape, cut with its parent's code book",
                       {"PARENT_START", "PARENT_END", "START", "END"}),
      add_tape_command(app, lines[2], "new",
                       "a new tape (700-code book, END at most 4800), a document per 100 m",
                       {"START", "END"}),
  };
  // CLI11 reads "--pdf=" as "--pdf" waiting for the next word; an empty value written that way stays empty.
  std::vector<std::string> words;
  for (const std::string& arg : args) {
    if (arg.starts_with("--") && arg.size() > 3 && arg.ends_with('=') && arg.find('=') == arg.size() - 1) {
      words.push_back(arg.substr(0, arg.size() - 1));
      words.emplace_back();
    } else {
      words.push_back(arg);
    }
  }
  PhotoCommandLine locate_line, repair_line;
  CLI::App* locate_command = add_photo_command(
      app, locate_line, "locate", "where photos of a tape lie, and the columns they could not read", false);
  CLI::App* repair_command =
      add_photo_command(app, repair_line, "repair",
                        "the piece that replaces the damage in photos, printed and read back", true);
  std::vector<const char*> argv{"tapegen"};
  for (const std::string& word : words) argv.push_back(word.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& e) {
    return exit_on_parse_error(app, e, out, err);
  }
  if (locate_command->parsed() || repair_command->parsed()) {
    const bool locate = locate_command->parsed();
    const PhotoCommandLine& line = locate ? locate_line : repair_line;
    // Standard output carries the one answer a script reads.
    if (line.json) turn_progress_lines_off();
    if (locate) return run_locate(line, out, err, std::move(stop));
    AppFolders folders = folders_beside(app_dir);
    if (line.codes) folders.code_folder = path_from_utf8(*line.codes);
    if (line.out) folders.output_folder = path_from_utf8(*line.out);
    return run_repair(line, folders, out, err, std::move(stop));
  }
  const auto chosen = std::find_if(commands.begin(), commands.end(), [](CLI::App* c) { return c->parsed(); });
  const CommandLine& line = lines[static_cast<std::size_t>(chosen - commands.begin())];

  GenerationOptions options;
  try {
    if (line.paper) options.print_files = print::print_files_on(print::parse_paper(*line.paper));
  } catch (...) {
    return report(err, shown_failure(FailureScene::print_paper, std::current_exception()));
  }
  AppFolders folders = folders_beside(app_dir);
  if (line.codes) folders.code_folder = path_from_utf8(*line.codes);
  if (line.out) folders.output_folder = path_from_utf8(*line.out);

  Command command;
  try {
    command = command_of(line);
  } catch (...) {
    return report(err, shown_failure(FailureScene::parent_entries, std::current_exception()));
  }
  GenerationJob job;
  try {
    job = command.kind->plan(command.start, command.end, folders);
  } catch (...) {
    return report(err, shown_failure(command.kind->entry_scene(), std::current_exception()));
  }
  try {
    command.kind->generate(job, options, std::move(stop));
  } catch (...) {
    return report(err, shown_failure(FailureScene::generation, std::current_exception()));
  }
  return EXIT_OK;
}

}  // namespace tape::cli
