// Whole-file reading, existence tests, folder creation and the UTF-8 text of paths: the file-system calls shared by
// the generations.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tape {

// The whole file as bytes. Throws GeneralFailure naming the path when it cannot be opened or read.
[[nodiscard]] std::string read_file(const std::filesystem::path& path);

// True when any file-system entry stands at the path. An entry that cannot be examined (a dangling link, a denied
// status query) counts as absent. Never throws.
[[nodiscard]] bool entry_exists(const std::filesystem::path& path) noexcept;

// Creates the folder with any missing parents; an existing folder is fine. Throws GeneralFailure with the platform's
// message followed by ": " and the path when that fails.
void create_folders(const std::filesystem::path& folder);

// The path as UTF-8 text, for messages and progress lines.
[[nodiscard]] std::string path_text(const std::filesystem::path& path);

// A path from UTF-8 text (file names are built as UTF-8 strings).
[[nodiscard]] std::filesystem::path path_from_utf8(std::string_view text);

}  // namespace tape
