// The program the Windows tests start to see the library's calls in a process of its own, as the desktop
// programs and tapegen make them: from a folder of the test's choosing, with arguments from a wide command
// line, on a console or a pipe, and stopped by Ctrl-C.
//
//   platform_helper where                       the executable's path and its folder, one line each
//   platform_helper arguments ARG...            each argument on a line of its own
//   platform_helper generate START END [--out DIR]
//                                               an old-tape-like document of START..END metres, its drawings
//                                               taken from code_ims beside the program, into Vantrel (or DIR)
//   platform_helper console-plain               CONSOLE_TEXT by log_line alone
//   platform_helper console-prepared            prepare_console, then CONSOLE_TEXT by log_line, std::cout and
//                                               std::cerr, then "code page N"
//   platform_helper stop TARGET [stubborn]      writes TARGET until Ctrl-C stops it (exit 130, nothing
//   written);
//                                               a stubborn one writes STOP_SEEN_LINE at the first, ignores
//                                               it and waits for the second Ctrl-C
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "app_folders.h"
#include "atomic_file.h"
#include "command_line.h"
#include "console.h"
#include "executable_path.h"
#include "failures.h"
#include "file_system.h"
#include "helper_texts.h"
#include "number_text.h"
#include "stop_signals.h"
#include "tape_arithmetic.h"
#include "tape_document.h"

namespace {

using tape::testing_support::CONSOLE_TEXT;

// The svg element of a code page, as the code-page pipeline would find it in a plain page.
std::string drawing_of(const std::string& page) {
  const std::size_t begin = page.find("<svg");
  const std::size_t end = page.find("</svg>");
  if (begin == std::string::npos || end == std::string::npos)
    throw tape::GeneralFailure("no drawing in page");
  return page.substr(begin, end + 6 - begin);
}

int generate(const std::vector<std::string>& args) {
  tape::prepare_console();
  if (args.size() != 3 && args.size() != 5) throw tape::InvalidInput("generate START END [--out DIR]");
  const double start = std::strtod(args[1].c_str(), nullptr);
  const double end = std::strtod(args[2].c_str(), nullptr);
  tape::AppFolders folders = tape::folders_beside(tape::get_app_dir());
  if (args.size() == 5) folders.output_folder = tape::path_from_utf8(args[4]);
  const std::filesystem::path output = tape::_output_dir(folders);
  const std::int64_t first = tape::column_index(start);
  const std::int64_t count = tape::column_index(end) - first;
  const tape::CodeRows rows = tape::code_rows_slice(tape::codebook_size_for_end(end), first, count);
  std::string markup;
  for (const auto* row : {&rows.row1, &rows.row2}) {
    for (const std::int32_t code : *row) {
      const std::filesystem::path page =
          folders.code_folder / tape::path_from_utf8("im" + std::to_string(code) + ".html");
      markup += drawing_of(tape::read_file(page));
    }
  }
  const std::string name = tape::_format_m(start) + "_" + tape::_format_m(end) + ".html";
  tape::save_svg_to_html(markup, tape::output_file_path(output, name),
                         {count, tape::label_base(start), tape::last_tick_by_quotient(count)});
  return 0;
}

int stop(const std::vector<std::string>& args) {
  std::stop_source source;
  tape::stop_on_interrupt(source);
  const bool stubborn = args.size() > 2 && args[2] == "stubborn";
  tape::AtomicFile file(tape::path_from_utf8(args.at(1)));
  file.write("<!DOCTYPE html>\n");
  tape::log_line(tape::testing_support::READY_LINE);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool stop_seen = false;
  while (stubborn || !source.stop_requested()) {
    if (std::chrono::steady_clock::now() > deadline) return tape::testing_support::NOT_STOPPED_STATUS;
    if (!stop_seen && source.stop_requested()) {
      stop_seen = true;
      tape::log_line(tape::testing_support::STOP_SEEN_LINE);
    }
    file.write(std::string(1000, 'x') + "\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 130;  // as tapegen: stopped, and the file is never committed
}

int run(const std::vector<std::string>& args) {
  const std::string command = args.empty() ? std::string() : args[0];
  if (command == "where") {
    tape::log_line(tape::path_text(tape::executable_path()));
    tape::log_line(tape::path_text(tape::get_app_dir()));
    return 0;
  }
  if (command == "arguments") {
    for (std::size_t i = 1; i < args.size(); ++i) tape::log_line(args[i]);
    return 0;
  }
  if (command == "generate") return generate(args);
  if (command == "console-plain") {
    tape::log_line(CONSOLE_TEXT);
    return 0;
  }
  if (command == "console-prepared") {
    tape::prepare_console();
    tape::log_line(CONSOLE_TEXT);
    std::cout << CONSOLE_TEXT << '\n' << std::flush;
    std::cerr << CONSOLE_TEXT << '\n';
    tape::log_line("code page " + std::to_string(GetConsoleOutputCP()));
    return 0;
  }
  if (command == "stop") return stop(args);
  std::cerr << "unknown command\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(tape::program_arguments(argc, argv));
  } catch (const tape::InvalidInput& e) {
    std::cerr << e.what() << '\n';
    return 2;
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
}
