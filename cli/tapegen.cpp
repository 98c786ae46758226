#include "tapegen.h"

#include <optional>

#include "app_folders.h"
#include "failures.h"
#include "file_system.h"
#include "new_tape_generation.h"
#include "new_tape_plan.h"
#include "old_tape_generation.h"
#include "old_tape_plan.h"
#include "old_tape_range.h"

namespace tape::cli {

namespace {

struct CommandLine {
  std::string command;
  std::vector<std::string> values;
  std::optional<std::filesystem::path> codes;
  std::optional<std::filesystem::path> out;
  bool help = false;
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      line.help = true;
    } else if (arg == "--codes" || arg == "--out") {
      if (i + 1 >= args.size()) throw UsageError(arg + " needs a folder");
      auto& target = arg == "--codes" ? line.codes : line.out;
      if (target) throw UsageError(arg + " given twice");
      target = path_from_utf8(args[++i]);
    } else if (arg.starts_with("--codes=") || arg.starts_with("--out=")) {
      const std::size_t equals = arg.find('=');
      auto& target = arg.starts_with("--codes=") ? line.codes : line.out;
      if (target) throw UsageError(arg.substr(0, equals) + " given twice");
      target = path_from_utf8(arg.substr(equals + 1));
    } else if (arg.starts_with("--")) {
      throw UsageError("unknown option " + arg);
    } else if (line.command.empty()) {
      line.command = arg;
    } else {
      line.values.push_back(arg);  // texts such as "-1" are values: the checks refuse them as the window does
    }
  }
  if (line.help) return line;
  const std::size_t wanted = line.command == "sub" ? 4 : 2;
  if (line.command != "old" && line.command != "sub" && line.command != "new") {
    throw UsageError(line.command.empty() ? "no command given" : "unknown command " + line.command);
  }
  if (line.values.size() != wanted) {
    throw UsageError(line.command + " takes " + std::to_string(wanted) + " values, got " +
                     std::to_string(line.values.size()));
  }
  return line;
}

// Where a failure ends: the text the window would show, and the exit status.
struct Outcome {
  std::string shown;
  int status;
};

int report(std::ostream& err, const Outcome& outcome) {
  err << outcome.shown << '\n';
  return outcome.status;
}

int run_old_or_sub(const CommandLine& line, const AppFolders& folders, std::ostream& err, std::stop_token stop) {
  GenerationJob job;
  try {
    if (line.command == "old") {
      job = old_tape::plan_parent_tape(line.values[0], line.values[1], folders);
    } else {
      double parent_start, parent_end;
      try {
        std::tie(parent_start, parent_end) = old_tape::_parse_range(line.values[0], line.values[1]);
      } catch (const InvalidInput& e) {
        return report(err, {std::string("请先输入有效的母码带起点和终点: ") + e.what(), EXIT_INVALID_INPUT});
      }
      job = old_tape::plan_sub_tape(line.values[2], line.values[3], parent_start, parent_end, folders);
    }
  } catch (const InvalidInput& e) {
    return report(err, {std::string("输入的码带长度无效: ") + e.what(), EXIT_INVALID_INPUT});
  } catch (const std::exception& e) {
    return report(err, {std::string("发生错误: ") + e.what(), EXIT_FAILURE_GENERAL});
  }
  old_tape::create_html_with_qrcodes(job.output_file, job.request, folders.code_folder, stop);
  return EXIT_OK;
}

int run_new(const CommandLine& line, const AppFolders& folders, std::ostream& err, std::stop_token stop) {
  GenerationJob job;
  try {
    job = new_tape::plan_new_tape(line.values[0], line.values[1], folders);
  } catch (const InvalidInput& e) {
    return report(err, {std::string("输入的码带长度无效: ") + e.what(), EXIT_INVALID_INPUT});
  } catch (const new_tape::FolderMissing& e) {
    return report(err, {e.what(), EXIT_FAILURE_GENERAL});
  } catch (const std::exception& e) {
    return report(err, {std::string("发生错误: ") + e.what(), EXIT_FAILURE_GENERAL});
  }
  new_tape::create_html_with_qrcodes(job.output_file, job.request, folders.code_folder, stop);
  return EXIT_OK;
}

}  // namespace

std::string usage_text() {
  return R"(usage:
  tapegen old START END                          [--codes DIR] [--out DIR]
  tapegen sub PARENT_START PARENT_END START END  [--codes DIR] [--out DIR]
  tapegen new START END                          [--codes DIR] [--out DIR]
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
  AppFolders folders = folders_beside(app_dir);
  if (line.codes) folders.code_folder = *line.codes;
  if (line.out) folders.output_folder = *line.out;
  try {
    return line.command == "new" ? run_new(line, folders, err, stop) : run_old_or_sub(line, folders, err, stop);
  } catch (const GenerationStopped&) {
    err << "tapegen: 已中断，未完成的码带文件没有写入\n";
    return EXIT_STOPPED;
  } catch (const std::exception& e) {
    return report(err, {std::string("生成码带时发生错误: ") + e.what(), EXIT_FAILURE_GENERAL});
  }
}

}  // namespace tape::cli
