// Whole-file reading, existence tests, folder creation and the UTF-8 text of paths: the file-system calls
// shared by the generations.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace tape {

// The whole file as bytes. Throws GeneralFailure naming the path when it cannot be opened or read. On Windows
// the file stays open to others meanwhile, for reading, writing, renaming and deleting.
[[nodiscard]] std::string read_file(const std::filesystem::path& path);

// A file read whole within a size limit, for input that may be hostile (a photo from anywhere).
struct LimitedRead {
  enum class Outcome {
    read,         // `bytes` holds the whole file
    not_regular,  // a folder, device, pipe or socket: never read
    too_large,    // more than the limit: nothing kept
  };
  Outcome outcome = Outcome::read;
  std::uint64_t size = 0;  // the file's size: the bytes read, or as the file system gives it
  std::string bytes;
};

// The file at `path`, read whole when it is a regular file of at most `max_bytes` bytes. What is no regular
// file is found before it is opened for reading, so that a pipe without a writer or an endless device neither
// blocks nor is read; a file whose size is above the limit is refused unread, and one that grows past it
// while it is read is refused too. Throws GeneralFailure as read_file does when the path cannot be examined,
// opened or read, and GenerationStopped between pieces of the read once `stop` is requested.
[[nodiscard]] LimitedRead read_regular_file(const std::filesystem::path& path, std::uint64_t max_bytes,
                                            std::stop_token stop = {});

// True when any file-system entry stands at the path. An entry that cannot be examined (a dangling link, a
// denied status query) counts as absent. Never throws.
[[nodiscard]] bool entry_exists(const std::filesystem::path& path) noexcept;

// Creates the folder with any missing parents; an existing folder is fine. Throws GeneralFailure with the
// platform's message (UTF-8, in the user's language on Windows) followed by ": " and the path when that
// fails.
void create_folders(const std::filesystem::path& folder);

// Moves the file at `from` to `to` in one step, replacing a file there (both in one folder or on one volume).
// Throws GeneralFailure naming both paths, with the platform's message, when that fails; nothing changes
// then.
void replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes repeated separators and "." parts, resolves ".." against the part before it (never above the root),
// drops a trailing separator and writes the platform's separator; works on the text alone, without the file
// system. On Windows a network share's root (\\server\share) stays whole, and a path in the \\?\ form, which
// Windows takes as it is, keeps its text but for a trailing separator.
[[nodiscard]] std::filesystem::path normalise_path(const std::filesystem::path& path);

// True when a folder stands at the path (a link followed). Never throws; what cannot be examined is no
// folder.
[[nodiscard]] bool folder_exists(const std::filesystem::path& path) noexcept;

// The path as UTF-8 text, for messages and progress lines. Never throws for a path read from the system: a
// Windows name's unpaired surrogate becomes U+FFFD, and elsewhere a name's bytes are kept as they are.
[[nodiscard]] std::string path_text(const std::filesystem::path& path);

// A path from UTF-8 text (file names are built as UTF-8 strings, command-line arguments arrive as UTF-8). On
// Windows, whose names are UTF-16, text that is not UTF-8 throws InvalidInput; elsewhere the bytes are the
// name.
[[nodiscard]] std::filesystem::path path_from_utf8(std::string_view text);

// The folder the environment variable `name` names, when it is set and not empty (read as the system's wide
// text on Windows, so that any folder name arrives whole).
[[nodiscard]] std::optional<std::filesystem::path> environment_folder(const char* name);

}  // namespace tape
