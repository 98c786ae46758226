// The tapegen_print module: its one C function, which runs tapegen print, printers or calibrate.
#include "print_module.h"

#include <sstream>
#include <string>
#include <type_traits>

#include "module_calls.h"
#include "print_commands.h"

namespace {

// Copies the call's C strings, so the command works on its own data. Null printer and paper leave
// their optionals empty. The measured lengths are taken only as a pair; otherwise the list stays
// empty, and run_calibrate, which looks for exactly two, goes on to print the sheet.
tape::cli::PrintCommandLine command_line(const TapegenPrintCall& call) {
  tape::cli::PrintCommandLine line;
  line.files.assign(call.files, call.files + call.file_count);
  if (call.printer != nullptr) line.printer = call.printer;
  if (call.paper != nullptr) line.paper = call.paper;
  if (call.measured_along != nullptr && call.measured_across != nullptr)
    line.measured = {call.measured_along, call.measured_across};
  line.reset = call.reset;
  line.list = call.list;
  return line;
}

int run(const TapegenPrintCall& call) {
  const tape::cli::PrintCommandLine line = command_line(call);
  // Must exist before the command starts and outlast it: its destructor unbinds the stop from
  // tapegen's on each way out of run.
  const tape::cli::BoundStop<TapegenPrintCall> stop(call);
  std::ostringstream out, err;
  int status;
  switch (call.command) {
    case TAPEGEN_PRINT_FILES:
      status = tape::cli::run_print(line, out, err, stop.token());
      break;
    case TAPEGEN_PRINT_PRINTERS:
      // Listing printers takes no stop token, so a stop request does not reach it.
      status = tape::cli::run_printers(out, err);
      break;
    default:
      status = tape::cli::run_calibrate(line, out, err, stop.token());
  }
  // Reached after failures too: a refused command has put its line in `err`, which crosses here
  // along with the status.
  tape::cli::hand_back(call, out, err);
  return status;
}

}  // namespace

// Lets no exception out to the caller: what escapes run is turned into a line and a status, shown
// as a calibration failure for calibrate and as a printing failure otherwise.
TAPEGEN_MODULE_EXPORT int tapegen_print_run_1(const TapegenPrintCall* call) {
  static_assert(std::is_same_v<decltype(&tapegen_print_run_1), TapegenPrintEntry>);
  try {
    return run(*call);
  } catch (...) {
    return tape::cli::hand_back_failure(*call, call->command == TAPEGEN_PRINT_CALIBRATE
                                                   ? tape::FailureScene::calibration
                                                   : tape::FailureScene::printing);
  }
}
