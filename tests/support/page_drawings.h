// Test support: the processed drawings of a folder of code pages, as a generation makes them (the Windows
// build of code_folder.h does without the code-page pipeline, so they stand apart).
#pragma once

#include <filesystem>

#include "generation.h"

namespace tape::testing_support {

// The processed drawings of the pages in `folder`, each made once on first use. Not thread-safe.
[[nodiscard]] DrawingSource processed_drawings(const std::filesystem::path& folder);

}  // namespace tape::testing_support
