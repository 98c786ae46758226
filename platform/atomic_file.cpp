#include "atomic_file.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/uio.h>
#include <unistd.h>

#include <mutex>
#include <set>
#endif

#include "failures.h"
#include "file_system.h"
#include "system_message.h"
#include "wide_text.h"
#include "windows_path.h"

namespace tape {

namespace {

constexpr std::size_t BUFFER_SIZE = 1 << 20;
// Pieces handed to one writev call; IOV_MAX on Linux.
constexpr std::size_t MAX_PIECES = 1024;
constexpr std::intptr_t NO_HANDLE = -1;

// Unique among the threads and processes writing into one folder at the same time.
std::filesystem::path temp_path_for(const std::filesystem::path& target, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  const auto ticks =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
#ifdef _WIN32
  const unsigned long long pid = GetCurrentProcessId();
#else
  const long long pid = ::getpid();
#endif
  // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) about "." + std::string.
  std::string name(1, '.');
  name += path_text(target.filename());
  name += '.';
  name += std::to_string(pid);
  name += '-';
  name += std::to_string(counter.fetch_add(1));
  name += '-';
  name += std::to_string((ticks + attempt) % 1000000);
  name += ".tmp";
  return target.parent_path() / path_from_utf8(name);
}

#ifdef _WIN32

// The platform's message for the last failed call.
std::string last_error_text() { return system_message(GetLastError()); }

HANDLE as_handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Marks the open file to be deleted when its last handle closes, or takes the mark back. While marked, the
// file vanishes however the process ends: killed, crashed, or ended by a second Ctrl-C.
bool set_delete_on_close(std::intptr_t handle, bool remove) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = remove ? TRUE : FALSE;
  return SetFileInformationByHandle(as_handle(handle), FileDispositionInfo, &disposition,
                                    sizeof(disposition)) != 0;
}

// Creates a new file that did not exist before; it inherits the folder's permissions as a plainly created
// file does. Nobody else may open it while it is written.
std::intptr_t create_exclusive(const std::filesystem::path& path, bool& exists, std::string& error,
                               bool& marked) {
  const HANDLE handle = CreateFileW(windows_path::system_path(path).c_str(), GENERIC_WRITE | DELETE, 0,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    exists = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
    error = system_message(code);
    return NO_HANDLE;
  }
  const auto result = reinterpret_cast<std::intptr_t>(handle);
  // Without the mark (a file system that cannot delete on close) the destructor still removes the file.
  marked = set_delete_on_close(result, true);
  return result;
}

bool write_some(std::intptr_t handle, const char* data, std::size_t size, std::size_t& written) {
  DWORD done = 0;
  const bool ok = WriteFile(as_handle(handle), data,
                            static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30)), &done, nullptr) != 0;
  written = done;
  return ok;
}

bool close_handle(std::intptr_t handle) { return CloseHandle(as_handle(handle)) != 0; }

void remove_file(const std::filesystem::path& path) { DeleteFileW(windows_path::system_path(path).c_str()); }

// Whether another program holds `path` open, which is what keeps a file from being replaced when its
// permissions allow it: a file nobody has open can be opened without sharing; one that is open somewhere
// cannot, whatever that program shares.
bool held_by_another_program(const std::filesystem::path& path) {
  const HANDLE handle = CreateFileW(windows_path::system_path(path).c_str(), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    CloseHandle(handle);
    return false;
  }
  const DWORD code = GetLastError();
  return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
}

// Replaces the target. Another program holding the target or the fresh file open (a viewer, a virus scanner,
// an indexer) makes the rename fail for a moment, so it is tried again for about a second and a half before
// the failure counts. `held` tells then whether another program still holds the target.
bool replace_target(const std::filesystem::path& temp, const std::filesystem::path& target,
                    std::string& error, bool& held) {
  constexpr std::array<int, 9> pauses_ms{10, 20, 40, 80, 160, 250, 300, 350, 400};
  for (std::size_t attempt = 0;; ++attempt) {
    if (MoveFileExW(windows_path::system_path(temp).c_str(), windows_path::system_path(target).c_str(),
                    MOVEFILE_REPLACE_EXISTING))
      return true;
    const DWORD code = GetLastError();
    const bool maybe_held =
        code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
    if (!maybe_held || attempt == pauses_ms.size()) {
      error = system_message(code);
      held = maybe_held && held_by_another_program(target);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(pauses_ms[attempt]));
  }
}

#else

std::string last_error_text() { return system_message(errno); }

// Creates a new file that did not exist before. The mode 0666 is narrowed by the umask exactly as for a
// plainly created file, so the finished document needs no permission change after the rename.
std::intptr_t create_exclusive(const std::filesystem::path& path, bool& exists, std::string& error,
                               bool& /*marked*/) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    exists = errno == EEXIST;
    error = last_error_text();
    return NO_HANDLE;
  }
  return fd;
}

bool write_some(std::intptr_t handle, const char* data, std::size_t size, std::size_t& written) {
  for (;;) {
    const ssize_t done = ::write(static_cast<int>(handle), data, std::min<std::size_t>(size, 1u << 30));
    if (done >= 0) {
      written = static_cast<std::size_t>(done);
      return true;
    }
    if (errno != EINTR) return false;
  }
}

bool close_handle(std::intptr_t handle) { return ::close(static_cast<int>(handle)) == 0; }

void remove_file(const std::filesystem::path& path) { ::unlink(path.c_str()); }

// Nothing holds a file against its replacement here: `held` stays false.
bool replace_target(const std::filesystem::path& temp, const std::filesystem::path& target,
                    std::string& error, bool& /*held*/) {
  if (::rename(temp.c_str(), target.c_str()) == 0) return true;
  error = last_error_text();
  return false;
}

// An unnamed file in the target's folder: it has no name until it is complete, so however the process ends
// before then (a second Ctrl-C, SIGKILL, a crash, a power cut) nothing is left behind. NO_HANDLE where the
// file system cannot make one.
std::intptr_t create_unnamed(const std::filesystem::path& target) {
#ifdef O_TMPFILE
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  return fd < 0 ? NO_HANDLE : fd;
#else
  (void)target;
  return NO_HANDLE;
#endif
}

// Gives the unnamed file `handle` the name `path`; false with errno set when that fails.
bool name_unnamed(std::intptr_t handle, const std::filesystem::path& path) {
  const std::string proc_path = "/proc/self/fd/" + std::to_string(handle);
  if (::linkat(AT_FDCWD, proc_path.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  // Without /proc mounted: the descriptor itself, which needs more rights.
  if (errno != ENOENT) return false;
  return ::linkat(static_cast<int>(handle), "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0;
}

// The process that made a temporary named by temp_path_for, from its name; 0 when the name is not one of
// ours.
long long temporary_owner(std::string_view name) {
  if (name.size() < 2 || name.front() != '.' || !name.ends_with(".tmp")) return 0;
  name.remove_suffix(4);
  const std::size_t dot = name.rfind('.');
  if (dot == 0 || dot == std::string_view::npos) return 0;
  // pid-counter-ticks, all digits
  const std::string_view stamp = name.substr(dot + 1);
  const std::size_t first = stamp.find('-');
  const std::size_t second = first == std::string_view::npos ? first : stamp.find('-', first + 1);
  if (second == std::string_view::npos || first == 0 || second == first + 1 || second + 1 == stamp.size())
    return 0;
  if (stamp.find_first_not_of("0123456789-") != std::string_view::npos ||
      stamp.find('-', second + 1) != std::string_view::npos)
    return 0;
  long long pid = 0;
  for (const char c : stamp.substr(0, first)) {
    if (pid > 100000000) return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

bool process_runs(long long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

#endif

}  // namespace

void remove_stale_temporaries(const std::filesystem::path& folder) {
#ifdef _WIN32
  (void)folder;  // ours delete themselves when their process ends
#else
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    const long long owner = temporary_owner(name);
    std::error_code ignored;
    if (owner > 0 && owner != ::getpid() && !process_runs(owner) && entry.is_regular_file(ignored)) {
      std::filesystem::remove(entry.path(), ignored);
    }
  }
#endif
}

AtomicFile::AtomicFile(std::filesystem::path target, FileContent content)
    : target_(std::move(target)), content_(content) {
  buffer_.reserve(BUFFER_SIZE);
  pieces_.reserve(MAX_PIECES);
#ifndef _WIN32
  handle_ = create_unnamed(target_);
  if (handle_ != NO_HANDLE) return;
  // A named temporary can outlive its process: those left by earlier runs go the first time this process
  // writes into the folder.
  {
    static std::mutex mutex;
    static std::set<std::filesystem::path> cleaned;  // guarded by mutex
    const std::filesystem::path folder = target_.has_parent_path() ? target_.parent_path() : ".";
    const std::lock_guard lock(mutex);
    if (cleaned.insert(folder).second) remove_stale_temporaries(folder);
  }
#endif
  bool exists = false;
  std::string error;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    temp_path_ = temp_path_for(target_, attempt);
    handle_ = create_exclusive(temp_path_, exists, error, marked_for_deletion_);
    if (handle_ != NO_HANDLE || !exists) break;
  }
  if (handle_ == NO_HANDLE) throw GeneralFailure(cannot_create_text(path_text(target_), error));
}

AtomicFile::~AtomicFile() {
  if (committed_) return;
  if (handle_ != NO_HANDLE) close_handle(handle_);
  if (!temp_path_.empty()) remove_file(temp_path_);
}

void AtomicFile::write(std::string_view text) {
#ifdef _WIN32
  if (content_ == FileContent::text) {
    // Text line endings: a line feed becomes CR LF, unless a CR already stands before it.
    for (const char c : text) {
      if (buffer_.size() + 2 > BUFFER_SIZE) flush_buffer();
      if (c == '\n' && !after_carriage_return_) buffer_ += '\r';
      buffer_ += c;
      after_carriage_return_ = c == '\r';
    }
    return;
  }
  if (text.size() >= BUFFER_SIZE) {
    flush_buffer();
    write_all(text);  // large pieces skip the copy into the buffer
    return;
  }
  if (buffer_.size() + text.size() > BUFFER_SIZE) flush_buffer();
  buffer_.append(text);
#else
  if (text.size() >= BUFFER_SIZE) {
    flush_buffer();
    write_all(text);  // large pieces skip the copy into the buffer
    return;
  }
  if (buffer_.size() + text.size() > BUFFER_SIZE || pieces_.size() == MAX_PIECES) flush_buffer();
  const std::size_t at = buffer_.size();
  buffer_.append(text);
  add_piece(buffer_.data() + at, text.size());
#endif
}

void AtomicFile::write_lasting(std::string_view text) {
#ifdef _WIN32
  write(text);  // no gathered writes here: the text is copied
#else
  if (pieces_.size() == MAX_PIECES) flush_buffer();
  add_piece(text.data(), text.size());
  if (piece_bytes_ >= BUFFER_SIZE) flush_buffer();
#endif
}

// Text that continues the previous piece in memory (the next copy into the buffer, mostly) extends it.
void AtomicFile::add_piece(const char* data, std::size_t size) {
  if (size == 0) return;
  if (!pieces_.empty() && pieces_.back().data + pieces_.back().size == data) {
    pieces_.back().size += size;
  } else {
    pieces_.push_back(Piece{data, size});
  }
  piece_bytes_ += size;
}

void AtomicFile::flush_buffer() {
#ifdef _WIN32
  write_all(buffer_);
#else
  write_pieces();
  pieces_.clear();
  piece_bytes_ = 0;
#endif
  buffer_.clear();
}

void AtomicFile::write_all(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    std::size_t written = 0;
    if (!write_some(handle_, bytes.data() + done, bytes.size() - done, written)) {
      throw GeneralFailure(cannot_write_text(path_text(target_), last_error_text()));
    }
    done += written;
  }
}

void AtomicFile::write_pieces() {
#ifndef _WIN32
  std::array<iovec, MAX_PIECES> vectors;
  std::size_t count = 0;
  for (const Piece& piece : pieces_) vectors[count++] = iovec{const_cast<char*>(piece.data), piece.size};
  iovec* next = vectors.data();
  iovec* const end = vectors.data() + count;
  while (next != end) {
    const ssize_t written = ::writev(static_cast<int>(handle_), next, static_cast<int>(end - next));
    if (written < 0) {
      if (errno == EINTR) continue;
      throw GeneralFailure(cannot_write_text(path_text(target_), last_error_text()));
    }
    // A short write leaves the rest for the next call.
    auto left = static_cast<std::size_t>(written);
    while (next != end && left >= next->iov_len) left -= (next++)->iov_len;
    if (next != end) {
      next->iov_base = static_cast<char*>(next->iov_base) + left;
      next->iov_len -= left;
    }
  }
#endif
}

void AtomicFile::commit() {
  flush_buffer();
#ifdef _WIN32
  if (marked_for_deletion_ && !set_delete_on_close(handle_, false)) {
    throw GeneralFailure(cannot_write_text(path_text(target_), last_error_text()));
  }
  marked_for_deletion_ = false;
#endif
#ifndef _WIN32
  if (temp_path_.empty()) {
    // The unnamed file gets a temporary name first: it cannot be linked over an existing target.
    for (unsigned attempt = 0; attempt < 100 && temp_path_.empty(); ++attempt) {
      const std::filesystem::path name = temp_path_for(target_, attempt);
      if (name_unnamed(handle_, name)) {
        temp_path_ = name;
      } else if (errno != EEXIST) {
        throw GeneralFailure(cannot_write_text(path_text(target_), last_error_text()));
      }
    }
    if (temp_path_.empty())
      throw GeneralFailure(cannot_write_text(path_text(target_), system_message(EEXIST)));
  }
#endif
  const std::intptr_t handle = handle_;
  handle_ = NO_HANDLE;
  if (!close_handle(handle)) throw GeneralFailure(cannot_write_text(path_text(target_), last_error_text()));
  std::string error;
  bool held = false;
  if (!replace_target(temp_path_, target_, error, held)) {
    if (held) {
      throw GeneralFailure(held_file_text(
          path_text(target_), content_ == FileContent::binary ? PDF_VIEWER_EXAMPLE : BROWSER_EXAMPLE));
    }
    throw GeneralFailure(cannot_write_text(path_text(target_), error));
  }
  committed_ = true;
}

}  // namespace tape
