/*
 * Hands the command line to run_tapegen with the program's folder, the standard streams and a stop
 * token tied to interrupts, and returns its exit status; an exception that still escapes becomes
 * one line on standard error.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app_folders.h"
#include "command_line.h"
#include "console.h"
#include "failure_text.h"
#include "stop_signals.h"
#include "tapegen.h"

int main(int argc, char** argv) {
  tape::prepare_console();
  std::stop_source stop;
  tape::stop_on_interrupt(stop);
  const std::vector<std::string> args = tape::program_arguments(argc, argv);
  try {
    return tape::cli::run_tapegen(args, tape::get_app_dir(), std::cout, std::cerr, stop.get_token());
  } catch (...) {
    const tape::ShownFailure failure =
        tape::shown_failure(tape::FailureScene::other, std::current_exception());
    std::cerr << failure.text << '\n';
    return failure.exit_status;
  }
}
