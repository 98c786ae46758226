/*
 * Hands a print command to its module: finds the entry, packs the options as C values and returns
 * the status the entry gives. The pointers in the call are borrowed from `line` and from locals
 * here, which live until the entry has returned.
 */
#include "print_module_loader.h"

#include <string>
#include <vector>

#include "failure_line.h"
#include "module_calls.h"

namespace tape::cli {

int run_print_command(TapegenPrintCommand command, const PrintCommandLine& line, std::ostream& out,
                      std::ostream& err, std::stop_token stop) {
  TapegenPrintEntry entry;
  try {
    // A load failure is reported here, because no module code has run that could write the line.
    entry = module_entry<TapegenPrintEntry>(TAPEGEN_PRINT_FILE, TAPEGEN_PRINT_ENTRY);
  } catch (...) {
    return report_failure(
        err, command == TAPEGEN_PRINT_CALIBRATE ? FailureScene::calibration : FailureScene::printing);
  }
  std::vector<const char*> files;
  for (const std::string& file : line.files) files.push_back(file.c_str());
  // Both lengths cross or neither does: with any count other than two, both pointers are null.
  const bool measured = line.measured.size() == 2;
  Streams streams{out, err};
  // Must outlive the call, since the module binds its stop through this object at the start and
  // unbinds it at the end.
  StopRelay relay{std::move(stop), std::nullopt};
  const TapegenPrintCall call{
      .command = command,
      .files = files.data(),
      .file_count = files.size(),
      .printer = line.printer ? line.printer->c_str() : nullptr,
      .paper = line.paper ? line.paper->c_str() : nullptr,
      .measured_along = measured ? line.measured[0].c_str() : nullptr,
      .measured_across = measured ? line.measured[1].c_str() : nullptr,
      .reset = line.reset,
      .list = line.list,
      .write = &write_to_streams,
      .write_context = &streams,
      .bind_stop = &bind_stop_relay,
      .stop_context = &relay,
  };
  return entry(&call);
}

}  // namespace tape::cli
