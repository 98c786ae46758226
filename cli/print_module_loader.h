// tapegen's side of its print module: print, printers and calibrate run in tapegen_print, loaded from
// tapegen's own folder the first time one of them runs.
#pragma once

#include <ostream>
#include <stop_token>

#include "print_commands.h"
#include "print_module.h"

namespace tape::cli {

// Runs `command` in the module, as print_commands.h would: the answer on `out`, a failure's line on `err`,
// and the exit status returned. A module that cannot be loaded is the command's failure ("打印失败: " or
// "打印机校准失败: " with the reason from program_module_function), exit status 1.
[[nodiscard]] int run_print_command(TapegenPrintCommand command, const PrintCommandLine& line,
                                    std::ostream& out, std::ostream& err, std::stop_token stop);

}  // namespace tape::cli
