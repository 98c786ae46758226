#include "tapegen.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "app_folders.h"
#include "command_line_usage.h"
#include "console.h"
#include "failure_text.h"
#include "failures.h"
#include "file_system.h"
#include "new_tape_entry.h"
#include "old_tape_entry.h"
#include "paper.h"
#include "photo_commands.h"
#include "photo_module_loader.h"
#include "piece_margin.h"
#include "print_file.h"
#include "print_module_loader.h"
#include "tape_arithmetic.h"

namespace tape::cli {

namespace {

// Each command's usage line, in the order the help lists them.
constexpr std::pair<const char*, const char*> USAGE_LINES[] = {
    {"old", "tapegen old START END                          [--codes DIR] [--out DIR] [--pdf PAPER]"},
    {"sub", "tapegen sub PARENT_START PARENT_END START END  [--codes DIR] [--out DIR] [--pdf PAPER]"},
    {"new", "tapegen new START END                          [--codes DIR] [--out DIR] [--pdf PAPER]"},
    {"locate", "tapegen locate PHOTO... [--new | --parent START END] [--json]"},
    {"repair",
     "tapegen repair PHOTO... [--new | --parent START END] [--margin N] [--pdf PAPER] [--codes DIR] [--out "
     "DIR] "
     "[--json]"},
    {"print", "tapegen print PDF... [--printer NAME]"},
    {"printers", "tapegen printers"},
    {"calibrate",
     "tapegen calibrate --printer NAME --paper PAPER [--measured ALONG ACROSS | --reset]\ntapegen calibrate "
     "--list"},
};

constexpr char INTRODUCTION[] =
    "制作与两个窗口程序相同的码带，或按照片制作修复片，或按实际大小打印打印文件；数值的单位是米。";

constexpr char FOOTER[] =
    R"(新码带的第二个及以后的文件在 .html 前加 _part2、_part3……；打印文件与码带文件同名，扩展名为 .pdf。
进度行写到标准输出；失败时，标准错误上的一行就是窗口错误框中的文字。以 "-" 开头的数值（-inf、-.5）
照样是数值，由输入检查说明原因。

退出状态: 0 完成；1 生成或文件夹失败；2 输入无效或命令行无法识别；130 被中断（不会留下写了一半的文件）。
打印: 0 表示打印系统已收下每一页；2 表示打印文件或打印机不合适，什么也没有打印。
)";

CommandUsage tapegen_usage() {
  CommandUsage usage{"tapegen", {}, {}};
  for (const auto& [name, line] : USAGE_LINES) {
    usage.all += (usage.all.empty() ? "" : "\n") + std::string(line);
    usage.commands.emplace_back(name, line);
  }
  usage.all += "\ntapegen --help";
  return usage;
}

std::string description() {
  std::string text = INTRODUCTION;
  for (const auto& [name, line] : USAGE_LINES) {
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
  command.add_option("--codes", line.codes, "码图文件夹（默认: tapegen 旁边的 code_ims）")->type_name("DIR");
  command.add_option("--out", line.out, "码带文件的文件夹（默认: tapegen 旁边的 Vantrel）")->type_name("DIR");
  command
      .add_option("--pdf", line.paper,
                  "每个码带文件旁边的打印文件的纸张: a4、a3、letter 或 roll:宽x长（毫米）")
      ->type_name("PAPER");
}

// A tape command with its values (each a name and what it is), in order, and the output options.
CLI::App* add_tape_command(CLI::App& app, CommandLine& line, const char* name, const char* description,
                           std::initializer_list<std::pair<const char*, const char*>> values) {
  CLI::App* command = add_command(app, name, description);
  line.command = name;
  line.values.resize(values.size());
  std::size_t k = 0;
  for (const auto& [value, meaning] : values) {
    command->add_option(value, line.values[k++], meaning)->required()->type_name("");
  }
  add_output_options(*command, line);
  return command;
}

// A photo command with its photos and options.
CLI::App* add_photo_command(CLI::App& app, PhotoCommandLine& line, const char* name, const char* description,
                            bool makes_a_piece) {
  CLI::App* command = add_command(app, name, description);
  command->add_option("PHOTO", line.photos, "同一段码带的照片，多张须一致")->required()->type_name("");
  CLI::Option* new_tape = command->add_flag("--new", line.new_tape, "码带是新码带");
  // Both values are taken as they are, so that a parent end such as "-inf" reaches the entry checks.
  command->add_option("--parent", line.parent, "旧码带的母码带起点和终点，米")
      ->type_size(2)
      ->expected(1)
      ->type_name("START END")
      ->excludes(new_tape);
  command->add_flag("--json", line.json, "以一个 JSON 对象回答");
  if (makes_a_piece) {
    command
        ->add_option("--margin", line.margin,
                     "修复片在损坏处两侧多带的整列数（0–" + std::to_string(repair::MAX_MARGIN_COLUMNS) + "）")
        ->transform(decimal_whole_number(0, repair::MAX_MARGIN_COLUMNS))
        ->type_name("N")
        ->capture_default_str();
    command->add_option("--pdf", line.paper, "打印文件的纸张（默认 a4）")->type_name("PAPER");
    command->add_option("--codes", line.codes, "码图文件夹")->type_name("DIR");
    command->add_option("--out", line.out, "修复片的文件夹")->type_name("DIR");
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

// The print commands with their files and options.
struct PrintCommands {
  CLI::App* print;
  CLI::App* printers;
  CLI::App* calibrate;
};

PrintCommands add_print_commands(CLI::App& app, PrintCommandLine& print_line,
                                 PrintCommandLine& calibrate_line) {
  CLI::App* print = add_command(app, "print", "按实际大小（100%）打印打印文件，按打印机的校准缩放");
  print->add_option("PDF", print_line.files, "本程序写的打印文件（.pdf）")->required()->type_name("");
  print->add_option("--printer", print_line.printer, "打印机（默认: 系统的默认打印机）")->type_name("NAME");
  CLI::App* printers = add_command(app, "printers", "列出打印机，标出默认打印机");
  CLI::App* calibrate = add_command(app, "calibrate", "打印校准页，保存量得的长度，清除或列出打印机校准");
  CLI::Option* list = calibrate->add_flag("--list", calibrate_line.list, "列出保存的打印机校准");
  calibrate->add_option("--printer", calibrate_line.printer, "打印机")->type_name("NAME")->excludes(list);
  calibrate->add_option("--paper", calibrate_line.paper, "纸张: a4、a3、letter 或 roll:宽x长（毫米）")
      ->type_name("PAPER")
      ->excludes(list);
  CLI::Option* measured =
      calibrate->add_option("--measured", calibrate_line.measured, "校准页上两条线段量得的长度，毫米")
          ->type_size(2)
          ->expected(1)
          ->type_name("ALONG ACROSS")
          ->excludes(list);
  calibrate->add_flag("--reset", calibrate_line.reset, "清除这台打印机在这种纸上的校准")
      ->excludes(list)
      ->excludes(measured);
  return {print, printers, calibrate};
}

int report(std::ostream& err, const ShownFailure& failure) {
  err << failure.text << '\n';
  return failure.exit_status;
}

}  // namespace

int run_tapegen(const std::vector<std::string>& args, const std::filesystem::path& app_dir, std::ostream& out,
                std::ostream& err, std::stop_token stop) {
  CLI::App app{description(), "tapegen"};
  speak_chinese(app, tapegen_usage());
  app.footer(FOOTER);
  app.require_subcommand(1);
  std::array<CommandLine, 3> lines;
  const std::array<CLI::App*, 3> commands{
      add_tape_command(app, lines[0], "old", "旧码带，码本随 END 增大",
                       {{"START", "码带起点，米"}, {"END", "码带终点，米"}}),
      add_tape_command(app, lines[1], "sub", "旧码带中的一段，用母码带的码本",
                       {{"PARENT_START", "母码带起点，米"},
                        {"PARENT_END", "母码带终点，米"},
                        {"START", "子码带起点，米"},
                        {"END", "子码带终点，米"}}),
      add_tape_command(app, lines[2], "new", "新码带（码本 700，END 至多 4800），每 100 m 一个文件",
                       {{"START", "码带起点，米"}, {"END", "码带终点，米"}}),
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
  CLI::App* locate_command =
      add_photo_command(app, locate_line, "locate", "照片上的码带在哪里，以及读不出的列", false);
  CLI::App* repair_command =
      add_photo_command(app, repair_line, "repair", "替换照片上损坏处的修复片，打印并读回校验", true);
  PrintCommandLine print_line, calibrate_line;
  const PrintCommands print_commands = add_print_commands(app, print_line, calibrate_line);
  // CLI11 takes the words in reverse order.
  std::vector<std::string> reversed = values_kept_as_values(app, words);
  std::reverse(reversed.begin(), reversed.end());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    return exit_on_parse_error(app, e, out, err);
  }
  if (print_commands.print->parsed())
    return run_print_command(TAPEGEN_PRINT_FILES, print_line, out, err, std::move(stop));
  if (print_commands.printers->parsed())
    return run_print_command(TAPEGEN_PRINT_PRINTERS, print_line, out, err, std::move(stop));
  if (print_commands.calibrate->parsed()) {
    // Without --list, the printer and the paper are both needed.
    for (const auto& [given, name] : {std::pair{calibrate_line.printer.has_value(), "--printer"},
                                      std::pair{calibrate_line.paper.has_value(), "--paper"}}) {
      if (!calibrate_line.list && !given) return exit_on_parse_error(app, CLI::RequiredError(name), out, err);
    }
    return run_print_command(TAPEGEN_PRINT_CALIBRATE, calibrate_line, out, err, std::move(stop));
  }
  if (locate_command->parsed() || repair_command->parsed()) {
    const bool locate = locate_command->parsed();
    const PhotoCommandLine& line = locate ? locate_line : repair_line;
    // Standard output carries the one answer a script reads.
    std::optional<ProgressLinesOff> quiet;
    if (line.json) quiet.emplace();
    AppFolders folders = folders_beside(app_dir);
    if (line.codes) folders.code_folder = path_from_utf8(*line.codes);
    if (line.out) folders.output_folder = path_from_utf8(*line.out);
    return run_photo_command(locate, line, folders, out, err, std::move(stop));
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
