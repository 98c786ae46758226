#include <iostream>
#include <string>
#include <vector>

#include "app_folders.h"
#include "failure_text.h"
#include "stop_signals.h"
#include "tapegen.h"

int main(int argc, char** argv) {
  std::stop_source stop;
  tape::stop_on_interrupt(stop);
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    return tape::cli::run_tapegen(args, tape::get_app_dir(), std::cout, std::cerr, stop.get_token());
  } catch (...) {
    const tape::ShownFailure failure = tape::shown_failure(tape::FailureScene::other, std::current_exception());
    std::cerr << failure.text << '\n';
    return failure.exit_status;
  }
}
