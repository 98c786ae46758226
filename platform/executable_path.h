// Where the running program lives, found from the executable's own path and never from the working directory.
#pragma once

#include <filesystem>

namespace tape {

// The absolute path of the running executable. Throws GeneralFailure when the platform cannot tell.
[[nodiscard]] std::filesystem::path executable_path();

}  // namespace tape
