// Everything a Generate click of the new-tape generator does before the runner takes over, shared by the window
// and tapegen: the entry checks in their order, the file name and the folder checks.
#pragma once

#include <string>
#include <string_view>

#include "app_folders.h"
#include "failures.h"
#include "generation_job.h"

namespace tape::new_tape {

inline constexpr double MAX_END_METRES = 4800;

// A missing output or code folder found after the entries were accepted. Its message is shown as it stands,
// without the "发生错误: " prefix of other general failures.
class FolderMissing : public GeneralFailure {
 public:
  using GeneralFailure::GeneralFailure;
};

// Parses and checks the texts: decimals (a value whose shortest text has no "." is a GeneralFailure), start >= 0,
// end > 0, end <= 4800, end > start; each refusal an InvalidInput. Returns the request (code-book end unused).
[[nodiscard]] TapeRange check_entries(std::string_view start_text, std::string_view end_text);

// "0.0_100.0.html", "12.35_12.5.html": both ends as shortest text.
[[nodiscard]] std::string file_name(double start, double end);

// check_entries, then the output folder created if absent (a creation error is a GeneralFailure), the file name,
// and FolderMissing when the output folder or the code folder is absent.
[[nodiscard]] GenerationJob plan_new_tape(std::string_view start_text, std::string_view end_text,
                                          const AppFolders& folders);

}  // namespace tape::new_tape
