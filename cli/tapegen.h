// The batch front-end: makes the same tapes as the two windows from the command line, checking texts exactly
// as the windows do and printing on failure the text the window would show in its error box.
#pragma once

#include <filesystem>
#include <ostream>
#include <stop_token>
#include <string>
#include <vector>

namespace tape::cli {

// Runs one command (`args` without the program name). Progress lines go to standard output; help goes to
// `out`; a failure is one line on `err`. `app_dir` is where code_ims and Vantrel are looked for by default.
// Returns the exit status.
[[nodiscard]] int run_tapegen(const std::vector<std::string>& args, const std::filesystem::path& app_dir,
                              std::ostream& out, std::ostream& err, std::stop_token stop = {});

}  // namespace tape::cli
