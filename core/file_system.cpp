#include "file_system.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "failures.h"

namespace tape {

namespace {

[[noreturn]] void fail_read(const std::filesystem::path& path, int error) {
  throw GeneralFailure("无法读取文件 " + path_text(path) + ": " + std::generic_category().message(error));
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::string read_file(const std::filesystem::path& path) {
#ifdef _WIN32
  std::unique_ptr<std::FILE, FileCloser> file(_wfopen(path.c_str(), L"rb"));
#else
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
#endif
  if (!file) fail_read(path, errno);
  std::string bytes;
  // Code pages are small: one read usually takes the whole file.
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

bool entry_exists(const std::filesystem::path& path) noexcept {
  std::error_code error;
  // status() follows links, so a dangling link is absent; a status query that fails yields `none`, also absent.
  return std::filesystem::exists(std::filesystem::status(path, error));
}

std::string path_text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace tape
