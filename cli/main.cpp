#include <iostream>
#include <string>
#include <vector>

#include "app_folders.h"
#include "stop_signals.h"
#include "tapegen.h"

int main(int argc, char** argv) {
  std::stop_source stop;
  tape::stop_on_interrupt(stop);
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    return tape::cli::run_tapegen(args, tape::get_app_dir(), std::cout, std::cerr, stop.get_token());
  } catch (const std::exception& e) {
    std::cerr << "发生错误: " << e.what() << '\n';
    return tape::cli::EXIT_FAILURE_GENERAL;
  }
}
