// The tapegen_photos module: its one C function, which runs tapegen locate or repair.
#include "photo_module.h"

#include <exception>
#include <optional>
#include <sstream>
#include <stop_token>
#include <string>
#include <type_traits>

#include "app_folders.h"
#include "console.h"
#include "module_calls.h"
#include "photo_commands.h"

namespace {

// Copies the caller's C strings into a PhotoCommandLine of the module's own. A null hint option
// leaves the name and values empty, and a null paper leaves the optional empty, which run_repair
// reads as a4. `margin` has no such check and must not be null.
tape::cli::PhotoCommandLine command_line(const TapegenPhotoCall& call) {
  tape::cli::PhotoCommandLine line;
  line.photos.assign(call.photos, call.photos + call.photo_count);
  if (call.hint_option != nullptr) {
    line.hint_option = call.hint_option;
    line.hint_values.assign(call.hint_values, call.hint_values + call.hint_value_count);
  }
  line.json = call.json;
  line.margin = call.margin;
  if (call.paper != nullptr) line.paper = call.paper;
  return line;
}

int run(const TapegenPhotoCall& call) {
  const tape::cli::PhotoCommandLine line = command_line(call);
  // This module has its own copy of the progress lines' switch.
  std::optional<tape::ProgressLinesOff> quiet;
  // Made only for JSON, but declared at function level so that it lasts until run returns.
  if (line.json) quiet.emplace();
  // Declared after `quiet` and before the command runs, so the stop stays bound while the command
  // works and its output is handed back, and is unbound on return or when an exception leaves.
  const tape::cli::BoundStop<TapegenPhotoCall> stop(call);
  std::ostringstream out, err;
  int status;
  if (call.command == TAPEGEN_PHOTOS_LOCATE) {
    status = tape::cli::run_locate(line, out, err, stop.token());
  } else {
    // Only repair takes the folders; locate never reads these two pointers.
    tape::AppFolders folders;
    folders.code_folder = call.code_folder;
    folders.output_folder = call.output_folder;
    status = tape::cli::run_repair(line, folders, out, err, stop.token());
  }
  tape::cli::hand_back(call, out, err);
  return status;
}

}  // namespace

TAPEGEN_MODULE_EXPORT int tapegen_photos_run_3(const TapegenPhotoCall* call) {
  // Fails to compile when the function's signature no longer matches the pointer type through
  // which tapegen calls it.
  static_assert(std::is_same_v<decltype(&tapegen_photos_run_3), TapegenPhotosEntry>);
  try {
    return run(*call);
  } catch (...) {
    return tape::cli::hand_back_failure(*call, call->command == TAPEGEN_PHOTOS_LOCATE
                                                   ? tape::FailureScene::photo_locate
                                                   : tape::FailureScene::photo_repair);
  }
}
