// Everything a Generate click of the old-tape generator does before the runner takes over, shared by the window
// and tapegen so that both check texts alike: parse and check the entries, name the file, prepare the folders.
#pragma once

#include <string_view>

#include "app_folders.h"
#include "generation_job.h"

namespace tape::old_tape {

// A parent tape from the two texts (parent labels); code-book end = end. Throws InvalidInput for the entries and
// GeneralFailure for the folders (_output_dir).
[[nodiscard]] GenerationJob plan_parent_tape(std::string_view start_text, std::string_view end_text,
                                             const AppFolders& folders);

// A sub-tape from the two texts (sub labels) inside the parent range; code-book end = parent end.
[[nodiscard]] GenerationJob plan_sub_tape(std::string_view start_text, std::string_view end_text,
                                          double parent_start, double parent_end, const AppFolders& folders);

}  // namespace tape::old_tape
