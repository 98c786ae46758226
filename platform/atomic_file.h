// Writes a file so that nobody ever sees it half written: the bytes go to a temporary file in the target's
// folder, which replaces the target only once it is complete. On Linux the temporary file has no name until
// then, so nothing of it outlives the process; where the file system cannot make unnamed files, a hidden
// named one is used, and those left by processes that no longer run are removed the next time a process
// writes into the folder. In a text file line feeds become the platform's line ending (CR LF on Windows,
// where a CR already before a line feed stays single); a binary file (a PDF) gets its bytes exactly. No
// byte-order mark is written. Not thread-safe; one writer per file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tape {

// What a file holds: text, whose line feeds become the platform's line ending, or bytes to be kept exactly.
enum class FileContent { text, binary };

// Removes the hidden temporary files of this class in `folder` whose process no longer runs; nothing else,
// and nothing on failure. Does nothing on Windows, where such files vanish with their process.
void remove_stale_temporaries(const std::filesystem::path& folder);

class AtomicFile {
 public:
  // Creates the temporary file beside `target`. Throws GeneralFailure naming the target when that fails.
  explicit AtomicFile(std::filesystem::path target, FileContent content = FileContent::text);
  // Removes the temporary file unless commit() succeeded. An earlier file at the target stays as it was. The
  // temporary file also vanishes when the process ends without a commit in any other way (on Linux where the
  // file system makes unnamed files, and on Windows).
  ~AtomicFile();

  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Buffered; throws GeneralFailure with the platform's message when the disk refuses the bytes.
  void write(std::string_view text);

  // As write, for text that stays alive and unchanged until commit() or destruction: it may go to the file
  // straight from where it lies, without a copy into the buffer.
  void write_lasting(std::string_view text);

  // Flushes, closes, gives the file the permissions a plainly created file would have, and renames it over
  // the target. Throws GeneralFailure naming the target, with the platform's message, on failure; the
  // temporary file is then removed by the destructor. On Windows a target that another program holds open is
  // tried again for about a second and a half; if it still cannot be replaced, the commit fails with
  // held_file_text (the file is open in another program: close it and generate again) and the earlier file
  // stays whole for the program holding it.
  void commit();

  [[nodiscard]] const std::filesystem::path& target() const { return target_; }

 private:
  struct Piece {
    const char* data;
    std::size_t size;
  };

  void add_piece(const char* data, std::size_t size);
  void flush_buffer();
  void write_all(std::string_view bytes);
  void write_pieces();

  std::filesystem::path target_;
  FileContent content_;
  std::filesystem::path temp_path_;  // empty while the temporary file has no name
  // Text not yet written, in order: pieces of buffer_ (copies) and lasting text of the caller's. buffer_
  // never grows beyond its reserved size, so pieces pointing into it stay valid.
  std::string buffer_;
  std::vector<Piece> pieces_;
  std::size_t piece_bytes_ = 0;
  std::intptr_t handle_ = -1;  // platform file handle or descriptor
  bool committed_ = false;
  // Windows only: the last byte written was a CR (its line feed needs no other); the temporary file is marked
  // to vanish when its handle closes.
  bool after_carriage_return_ = false;
  bool marked_for_deletion_ = false;
};

}  // namespace tape
