// Writes a file so that nobody ever sees it half written: the bytes go to a temporary file in the target's folder,
// which replaces the target only once it is complete. Line feeds become the platform's text line ending.
// Not thread-safe; one writer per file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tape {

class AtomicFile {
 public:
  // Creates the temporary file beside `target`. Throws GeneralFailure naming the target when that fails.
  explicit AtomicFile(std::filesystem::path target);
  // Removes the temporary file unless commit() succeeded. An earlier file at the target stays as it was.
  ~AtomicFile();

  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Buffered; throws GeneralFailure with the platform's message when the disk refuses the bytes.
  void write(std::string_view text);

  // Flushes, closes, gives the file the permissions a plainly created file would have, and renames it over the
  // target. Throws GeneralFailure on failure; the temporary file is then removed by the destructor.
  void commit();

  [[nodiscard]] const std::filesystem::path& target() const { return target_; }

 private:
  void flush_buffer();
  void write_all(std::string_view bytes);

  std::filesystem::path target_;
  std::filesystem::path temp_path_;
  std::string buffer_;
  std::intptr_t handle_ = -1;  // platform file handle or descriptor
  bool committed_ = false;
};

}  // namespace tape
