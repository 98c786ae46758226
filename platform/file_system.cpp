#include "file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "failures.h"
#include "system_message.h"
#include "wide_text.h"
#include "windows_path.h"

namespace tape {

namespace {

#ifdef _WIN32

[[noreturn]] void fail_read(const std::filesystem::path& path, DWORD error) {
  throw GeneralFailure(cannot_read_text(path_text(path), system_message(error)));
}

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { CloseHandle(handle_); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

 private:
  HANDLE handle_;
};

#else

[[noreturn]] void fail_read(const std::filesystem::path& path, int error) {
  throw GeneralFailure(cannot_read_text(path_text(path), system_message(error)));
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { ::close(fd_); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

 private:
  int fd_;
};

#endif

}  // namespace

#ifdef _WIN32
// Others may read, write, rename or delete the page meanwhile: a generation never keeps a code page from
// being edited or replaced.
std::string read_file(const std::filesystem::path& path) {
  const HANDLE handle =
      CreateFileW(windows_path::system_path(path).c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) fail_read(path, GetLastError());
  const Handle file(handle);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle, &size)) fail_read(path, GetLastError());
  std::string bytes;
  bytes.resize(size.QuadPart > 0 ? static_cast<std::size_t>(size.QuadPart) + 1 : 16 * 1024);
  std::size_t length = 0;
  for (;;) {
    DWORD got = 0;
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - length, 1u << 30));
    if (!ReadFile(handle, bytes.data() + length, wanted, &got, nullptr)) fail_read(path, GetLastError());
    length += got;
    if (got == 0) break;
    if (length == bytes.size()) bytes.resize(2 * bytes.size());
  }
  bytes.resize(length);
  return bytes;
}
#else
// The new tape reads a page for every cell, so a read costs what the kernel needs and no more: open, fstat,
// one read of the file's size plus one byte, close. The spare byte shows the end without a second read; a
// file that grew since fstat, a short read, or a file without a size (a pipe) goes on until read() returns 0.
std::string read_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail_read(path, errno);
  const Descriptor file(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) fail_read(path, errno);
  const std::size_t expected =
      S_ISREG(info.st_mode) && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
  std::string bytes;
  bytes.resize(expected > 0 ? expected + 1 : 16 * 1024);
  std::size_t length = 0;
  for (;;) {
    const ssize_t got = ::read(fd, bytes.data() + length, bytes.size() - length);
    if (got < 0) {
      if (errno == EINTR) continue;
      fail_read(path, errno);
    }
    length += static_cast<std::size_t>(got);
    if (got == 0 || (expected > 0 && length == expected)) break;
    if (length == bytes.size()) bytes.resize(2 * bytes.size());
  }
  bytes.resize(length);
  return bytes;
}
#endif

namespace {

// Pieces of a limited read: small enough that a stop is seen within a few milliseconds of disk time.
constexpr std::uint64_t LIMITED_READ_PIECE = 8u << 20;

// The reading part of read_regular_file, for a file whose size says `result.size`: reads pieces through
// `read_piece(buffer, wanted)`, which returns the bytes it got (0 at the end), until the end or one byte
// beyond `max_bytes`, looking at `stop` between pieces. One byte beyond the size shows the end without a
// second read, and beyond the limit a file that grew.
template <typename ReadPiece>
void read_pieces(LimitedRead& result, std::uint64_t max_bytes, const std::stop_token& stop,
                 ReadPiece read_piece) {
  std::string bytes(static_cast<std::size_t>(result.size) + 1, '\0');
  std::uint64_t length = 0;
  for (;;) {
    if (stop.stop_requested()) throw GenerationStopped();
    if (length == bytes.size()) {
      if (length > max_bytes) break;
      bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(max_bytes + 1, 2 * length + 4096)));
    }
    const std::size_t got = read_piece(
        bytes.data() + length,
        static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size() - length, LIMITED_READ_PIECE)));
    if (got == 0) break;
    length += got;
  }
  result.size = length;
  if (length > max_bytes) {
    result.outcome = LimitedRead::Outcome::too_large;
    return;
  }
  bytes.resize(static_cast<std::size_t>(length));
  result.bytes = std::move(bytes);
}

}  // namespace

#ifdef _WIN32
LimitedRead read_regular_file(const std::filesystem::path& path, std::uint64_t max_bytes,
                              std::stop_token stop) {
  LimitedRead result;
  // A folder is known by its attributes; devices (CON, NUL, COM1), which may have none, and pipes by the
  // handle's type below, before anything is read from them. Opening says why a path cannot be read.
  WIN32_FILE_ATTRIBUTE_DATA attributes{};
  if (GetFileAttributesExW(windows_path::system_path(path).c_str(), GetFileExInfoStandard, &attributes) &&
      (attributes.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    result.outcome = LimitedRead::Outcome::not_regular;
    return result;
  }
  const HANDLE handle =
      CreateFileW(windows_path::system_path(path).c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) fail_read(path, GetLastError());
  const Handle file(handle);
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    result.outcome = LimitedRead::Outcome::not_regular;
    return result;
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle, &size)) fail_read(path, GetLastError());
  result.size = static_cast<std::uint64_t>(size.QuadPart);
  if (result.size > max_bytes) {
    result.outcome = LimitedRead::Outcome::too_large;
    return result;
  }
  read_pieces(result, max_bytes, stop, [&](char* buffer, std::size_t wanted) -> std::size_t {
    DWORD got = 0;
    if (!ReadFile(handle, buffer, static_cast<DWORD>(wanted), &got, nullptr)) fail_read(path, GetLastError());
    return got;
  });
  return result;
}
#else
LimitedRead read_regular_file(const std::filesystem::path& path, std::uint64_t max_bytes,
                              std::stop_token stop) {
  LimitedRead result;
  // stat first, so that a pipe or device is never opened (opening a pipe without a writer blocks); then open
  // without blocking and look again at what was opened, in case the entry was replaced between the two.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) fail_read(path, errno);
  if (!S_ISREG(info.st_mode)) {
    result.outcome = LimitedRead::Outcome::not_regular;
    return result;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) fail_read(path, errno);
  const Descriptor file(fd);
  if (::fstat(fd, &info) != 0) fail_read(path, errno);
  if (!S_ISREG(info.st_mode)) {
    result.outcome = LimitedRead::Outcome::not_regular;
    return result;
  }
  // A regular file reads as always, but some network file systems honour O_NONBLOCK for locked files.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) fail_read(path, errno);
  result.size = static_cast<std::uint64_t>(info.st_size);
  if (result.size > max_bytes) {
    result.outcome = LimitedRead::Outcome::too_large;
    return result;
  }
  read_pieces(result, max_bytes, stop, [&](char* buffer, std::size_t wanted) -> std::size_t {
    for (;;) {
      const ssize_t got = ::read(fd, buffer, wanted);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) fail_read(path, errno);
    }
  });
  return result;
}
#endif

#ifdef _WIN32

bool entry_exists(const std::filesystem::path& path) noexcept {
  const DWORD attributes = GetFileAttributesW(windows_path::system_path(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return true;
  // A link or junction counts by what it leads to, as status() does elsewhere; opening follows it.
  const HANDLE handle = CreateFileW(windows_path::system_path(path).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  CloseHandle(handle);
  return true;
}

bool folder_exists(const std::filesystem::path& path) noexcept {
  const DWORD attributes = GetFileAttributesW(windows_path::system_path(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return false;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return true;
  return entry_exists(path);  // a link to a folder counts when it leads somewhere
}

std::filesystem::path normalise_path(const std::filesystem::path& path) {
  return std::filesystem::path(windows_path::normal(path.native()));
}

namespace {

// CreateDirectoryW for the folder (in normal form) and, when a parent is missing, for the parents first,
// never for a root (a drive, a share), which either is there or is not. Returns the error code of the step
// that failed, or 0.
DWORD create_folder_chain(const std::wstring& folder) {
  const std::size_t root = windows_path::root_length(folder);
  if (folder.size() <= root) {
    const DWORD attributes = GetFileAttributesW(windows_path::system_path(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = GetLastError();
      return error != 0 ? error : ERROR_PATH_NOT_FOUND;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : ERROR_DIRECTORY;
  }
  if (CreateDirectoryW(windows_path::system_path(folder).c_str(), nullptr)) return 0;
  DWORD error = GetLastError();
  if (error == ERROR_PATH_NOT_FOUND) {
    const std::size_t last_separator = folder.rfind(L'\\');
    const std::size_t parent_length =
        last_separator == std::wstring::npos || last_separator < root ? root : last_separator;
    if (parent_length == 0) return error;
    if (const DWORD parent_error = create_folder_chain(folder.substr(0, parent_length)); parent_error != 0) {
      return parent_error;
    }
    if (CreateDirectoryW(windows_path::system_path(folder).c_str(), nullptr)) return 0;
    error = GetLastError();
  }
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED) {
    // An existing folder is fine (a drive's root answers "access denied"); a file standing there is not a
    // folder, as POSIX says.
    const DWORD attributes = GetFileAttributesW(windows_path::system_path(folder).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return 0;
    if (attributes != INVALID_FILE_ATTRIBUTES && error == ERROR_ALREADY_EXISTS) return ERROR_DIRECTORY;
  }
  return error;
}

}  // namespace

void create_folders(const std::filesystem::path& folder) {
  // A trailing separator names the same folder; CreateDirectoryW wants the name without it.
  const std::wstring normal = windows_path::normal(folder.native());
  if (normal == L".") return;
  if (const DWORD error = create_folder_chain(normal); error != 0) {
    throw GeneralFailure(system_message(error) + ": " + path_text(folder));
  }
}

void replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (!MoveFileExW(windows_path::system_path(from).c_str(), windows_path::system_path(to).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    throw GeneralFailure(cannot_move_text(path_text(from), path_text(to), system_message(GetLastError())));
  }
}

std::string path_text(const std::filesystem::path& path) { return detail::utf8_from_wide(path.native()); }

std::filesystem::path path_from_utf8(std::string_view text) {
  std::optional<std::wstring> wide = detail::exact_wide_from_utf8(text);
  if (!wide) throw InvalidInput(PATH_NOT_UTF8_TEXT);
  return std::filesystem::path(std::move(*wide));
}

#else

bool entry_exists(const std::filesystem::path& path) noexcept {
  std::error_code error;
  // status() follows links, so a dangling link is absent; a status query that fails yields `none`, also
  // absent.
  return std::filesystem::exists(std::filesystem::status(path, error));
}

bool folder_exists(const std::filesystem::path& path) noexcept {
  std::error_code error;
  return std::filesystem::is_directory(std::filesystem::status(path, error));
}

std::filesystem::path normalise_path(const std::filesystem::path& path) {
  std::filesystem::path normal = path.lexically_normal();
  if (normal.empty()) return ".";
  // lexically_normal keeps a trailing separator ("a/b/" and "a/b/.." -> "a/"); a folder is named without one.
  if (!normal.has_filename() && normal != normal.root_path()) normal = normal.parent_path();
  return normal;
}

void create_folders(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw GeneralFailure(system_message(error) + ": " + path_text(folder));
}

void replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    throw GeneralFailure(cannot_move_text(path_text(from), path_text(to), system_message(errno)));
  }
}

std::string path_text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

#endif

std::optional<std::filesystem::path> environment_folder(const char* name) {
#ifdef _WIN32
  const std::optional<std::wstring> wide_name = detail::exact_wide_from_utf8(name);
  const wchar_t* value = wide_name ? _wgetenv(wide_name->c_str()) : nullptr;
#else
  const char* value = std::getenv(name);
#endif
  if (value == nullptr || value[0] == 0) return std::nullopt;
  return std::filesystem::path(value);
}

}  // namespace tape
