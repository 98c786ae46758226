#include "file_system.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "failures.h"

namespace tape {

namespace {

[[noreturn]] void fail_read(const std::filesystem::path& path, int error) {
  throw GeneralFailure("无法读取文件 " + path_text(path) + ": " + std::generic_category().message(error));
}

#ifdef _WIN32
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
#else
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
std::string read_file(const std::filesystem::path& path) {
  std::unique_ptr<std::FILE, FileCloser> file(_wfopen(path.c_str(), L"rb"));
  if (!file) fail_read(path, errno);
  std::string bytes;
  constexpr std::size_t chunk = 64 * 1024;
  for (;;) {
    const std::size_t old_size = bytes.size();
    bytes.resize(old_size + chunk);
    const std::size_t got = std::fread(bytes.data() + old_size, 1, chunk, file.get());
    bytes.resize(old_size + got);
    if (got < chunk) {
      if (std::ferror(file.get())) fail_read(path, errno ? errno : EIO);
      break;
    }
  }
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

bool entry_exists(const std::filesystem::path& path) noexcept {
  std::error_code error;
  // status() follows links, so a dangling link is absent; a status query that fails yields `none`, also absent.
  return std::filesystem::exists(std::filesystem::status(path, error));
}

void create_folders(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw GeneralFailure(error.message() + ": " + path_text(folder));
}

std::string path_text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace tape
