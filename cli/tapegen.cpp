#include "tapegen.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app_folders.h"
#include "failure_text.h"
#include "failures.h"
#include "file_system.h"
#include "new_tape_entry.h"
#include "old_tape_entry.h"
#include "paper.h"
#include "print_file.h"

namespace tape::cli {

namespace {

struct CommandLine {
  std::string command;
  std::vector<std::string> values;
  std::optional<std::filesystem::path> codes;
  std::optional<std::filesystem::path> out;
  std::optional<std::string> paper;
  bool help = false;
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Metres are handed on exactly as typed, whatever they look like ("-1", "-inf", "-.5"): the entry checks
// refuse them as the windows do. The parser therefore keeps every word that is not one of its options as an
// extra, in order, and the values are taken from there.
CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine line;
  CLI::App app{"tapegen"};
  app.set_help_flag();
  app.add_flag("-h,--help", line.help);
  std::string codes, out, paper;
  CLI::Option* codes_option = app.add_option("--codes", codes);
  CLI::Option* out_option = app.add_option("--out", out);
  CLI::Option* paper_option = app.add_option("--pdf", paper);
  for (const char* command : {"old", "sub", "new"}) {
    CLI::App* sub = app.add_subcommand(command);
    sub->fallthrough();
    sub->allow_extras();
  }
  app.require_subcommand(0, 1);
  app.allow_extras();
  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    throw UsageError(e.what());
  }
  if (line.help) return line;
  if (*codes_option) line.codes = path_from_utf8(codes);
  if (*out_option) line.out = path_from_utf8(out);
  if (*paper_option) line.paper = paper;
  line.values = app.remaining();
  for (const std::string& value : line.values) {
    if (value.starts_with("--")) throw UsageError("unknown option " + value);
  }
  if (app.get_subcommands().empty()) {
    throw UsageError(line.values.empty() ? "no command given" : "unknown command " + line.values.front());
  }
  line.command = app.get_subcommands().front()->get_name();
  const std::size_t wanted = line.command == "sub" ? 4 : 2;
  if (line.values.size() != wanted) {
    throw UsageError(line.command + " takes " + std::to_string(wanted) + " values, got " +
                     std::to_string(line.values.size()));
  }
  return line;
}

int report(std::ostream& err, const ShownFailure& failure) {
  err << failure.text << '\n';
  return failure.exit_status;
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
  const auto [parent_start, parent_end] = old_tape::_parse_range(line.values[0], line.values[1]);
  return {std::make_shared<old_tape::SubTape>(parent_start, parent_end), line.values[2], line.values[3]};
}

}  // namespace

std::string usage_text() {
  return R"(usage:
  tapegen old START END                          [--codes DIR] [--out DIR] [--pdf PAPER]
  tapegen sub PARENT_START PARENT_END START END  [--codes DIR] [--out DIR] [--pdf PAPER]
  tapegen new START END                          [--codes DIR] [--out DIR] [--pdf PAPER]
  tapegen --help

Makes code tapes as the two desktop programs do; all values are metres.
  old   an old tape (parent tape) from START to END; its code book grows with END.
  sub   the stretch START..END of the parent tape PARENT_START..PARENT_END, cut with the parent's code book so that
        it matches the parent column for column.
  new   a new tape from the fixed 700-code book (END at most 4800); one document per 100 m segment, the second and
        later ones named like the first with _part2, _part3, ... before .html.

Options:
  --codes DIR   folder of the code pages im1.html, im2.html, ... (default: code_ims beside tapegen)
  --out DIR     folder for the documents, created if missing (default: Vantrel beside tapegen)
  --pdf PAPER   also a print file beside each document, of the same name with .pdf, at true scale on PAPER:
                a4, a3 or letter (landscape sheets), or roll:WIDTHxLENGTH in millimetres (e.g. roll:60x1000)

Documents are named as the windows name them (e.g. 0.0_20.0.html, 0.0_20.0_sub_5.0_10.0.html). Progress lines go
to standard output. On failure one line on standard error holds the text the window would show in its error box.

Exit status: 0 done; 1 the generation or a folder failed; 2 invalid input or a command line not understood;
130 interrupted (nothing is left half written).
)";
}

int run_tapegen(const std::vector<std::string>& args, const std::filesystem::path& app_dir, std::ostream& out,
                std::ostream& err, std::stop_token stop) {
  CommandLine line;
  try {
    line = parse_command_line(args);
  } catch (const UsageError& e) {
    err << "tapegen: " << e.what() << " (tapegen --help shows the usage)\n";
    return EXIT_INVALID_INPUT;
  }
  if (line.help) {
    out << usage_text();
    return EXIT_OK;
  }
  GenerationOptions options;
  try {
    if (line.paper) options.print_files = print::print_files_on(print::parse_paper(*line.paper));
  } catch (...) {
    return report(err, shown_failure(FailureScene::print_paper, std::current_exception()));
  }
  AppFolders folders = folders_beside(app_dir);
  if (line.codes) folders.code_folder = *line.codes;
  if (line.out) folders.output_folder = *line.out;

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
