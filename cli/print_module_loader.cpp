#include "print_module_loader.h"

#include <mutex>
#include <string>
#include <vector>

#include "failure_text.h"
#include "module_calls.h"
#include "program_module.h"

namespace tape::cli {

namespace {

TapegenPrintEntry print_entry() {
  static std::mutex mutex;
  static TapegenPrintEntry entry = nullptr;
  const std::lock_guard lock(mutex);
  if (entry == nullptr) {
    entry =
        reinterpret_cast<TapegenPrintEntry>(program_module_function(TAPEGEN_PRINT_FILE, TAPEGEN_PRINT_ENTRY));
  }
  return entry;
}

}  // namespace

int run_print_command(TapegenPrintCommand command, const PrintCommandLine& line, std::ostream& out,
                      std::ostream& err, std::stop_token stop) {
  TapegenPrintEntry entry;
  try {
    entry = print_entry();
  } catch (...) {
    const ShownFailure failure =
        shown_failure(command == TAPEGEN_PRINT_CALIBRATE ? FailureScene::calibration : FailureScene::printing,
                      std::current_exception());
    err << failure.text << '\n';
    return failure.exit_status;
  }
  std::vector<const char*> files;
  for (const std::string& file : line.files) files.push_back(file.c_str());
  const bool measured = line.measured.size() == 2;
  Streams streams{out, err};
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
