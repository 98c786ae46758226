/*
 * Carries a photo command across to the module: finds the module's entry, lays the command line
 * out as plain C values and returns the entry's status. The module gets borrowed pointers, into
 * `line`, `folders` and this function's own locals, which all outlive the call because it is made
 * directly and waited for.
 */
#include "photo_module_loader.h"

#include <optional>
#include <string>
#include <vector>

#include "failure_line.h"
#include "module_calls.h"
#include "photo_module.h"

namespace tape::cli {

int run_photo_command(bool locate, const PhotoCommandLine& line, const AppFolders& folders, std::ostream& out,
                      std::ostream& err, std::stop_token stop) {
  TapegenPhotosEntry entry;
  try {
    entry = module_entry<TapegenPhotosEntry>(TAPEGEN_PHOTOS_FILE, TAPEGEN_PHOTOS_ENTRY);
  } catch (...) {
    // The module's own failure line is out of reach here, so the failure is shown on this side,
    // under the scene of the command asked for.
    return report_failure(err, locate ? FailureScene::photo_locate : FailureScene::photo_repair);
  }
  std::vector<const char*> photos;
  // Only pointers are gathered; the strings stay in `line`, which must not change until the entry
  // returns.
  for (const std::string& photo : line.photos) photos.push_back(photo.c_str());
  std::vector<const char*> hint_values;
  for (const std::string& value : line.hint_values) hint_values.push_back(value.c_str());
  Streams streams{out, err};
  StopRelay relay{std::move(stop), std::nullopt};
  // An absent hint or paper crosses as null, which the module tests for. An empty list crosses
  // with a count of 0, so its data pointer is never read through.
  const TapegenPhotoCall call{
      .command = locate ? TAPEGEN_PHOTOS_LOCATE : TAPEGEN_PHOTOS_REPAIR,
      .photos = photos.data(),
      .photo_count = photos.size(),
      .hint_option = line.hint_option.empty() ? nullptr : line.hint_option.c_str(),
      .hint_values = hint_values.data(),
      .hint_value_count = hint_values.size(),
      .json = line.json,
      .margin = line.margin.c_str(),
      .paper = line.paper ? line.paper->c_str() : nullptr,
      .code_folder = folders.code_folder.c_str(),
      .output_folder = folders.output_folder.c_str(),
      .write = &write_to_streams,
      .write_context = &streams,
      .bind_stop = &bind_stop_relay,
      .stop_context = &relay,
  };
  return entry(&call);
}

}  // namespace tape::cli
