#include "atomic_file.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>
#endif

#include "failures.h"
#include "file_system.h"

namespace tape {

namespace {

constexpr std::size_t BUFFER_SIZE = 1 << 20;
// Pieces handed to one writev call; IOV_MAX on Linux.
constexpr std::size_t MAX_PIECES = 1024;

std::string error_text(int error) { return std::generic_category().message(error); }

// Unique among the threads and processes writing into one folder at the same time.
std::filesystem::path temp_path_for(const std::filesystem::path& target, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  const auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
#ifdef _WIN32
  const long long pid = _getpid();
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

// Creates a new file that did not exist before. The mode 0666 is narrowed by the umask exactly as for a plainly
// created file, so the finished document needs no permission change after the rename.
std::intptr_t create_exclusive(const std::filesystem::path& path, int& error) {
#ifdef _WIN32
  int fd = -1;
  error = _wsopen_s(&fd, path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _SH_DENYNO, _S_IREAD | _S_IWRITE);
  return error == 0 ? fd : -1;
#else
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  error = fd < 0 ? errno : 0;
  return fd;
#endif
}

int write_some(std::intptr_t handle, const char* data, std::size_t size) {
#ifdef _WIN32
  return _write(static_cast<int>(handle), data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
#else
  return static_cast<int>(::write(static_cast<int>(handle), data, std::min<std::size_t>(size, 1u << 30)));
#endif
}

int close_handle(std::intptr_t handle) {
#ifdef _WIN32
  return _close(static_cast<int>(handle));
#else
  return ::close(static_cast<int>(handle));
#endif
}

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target)) {
  int error = 0;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    temp_path_ = temp_path_for(target_, attempt);
    handle_ = create_exclusive(temp_path_, error);
    if (handle_ >= 0 || error != EEXIST) break;
  }
  if (handle_ < 0) throw GeneralFailure("无法创建文件 " + path_text(target_) + ": " + error_text(error));
  buffer_.reserve(BUFFER_SIZE);
  pieces_.reserve(MAX_PIECES);
}

AtomicFile::~AtomicFile() {
  if (committed_) return;
  if (handle_ >= 0) close_handle(handle_);
  std::error_code ignored;
  std::filesystem::remove(temp_path_, ignored);
}

void AtomicFile::write(std::string_view text) {
#ifdef _WIN32
  // Text line endings: every line feed becomes CR LF.
  for (const char c : text) {
    if (buffer_.size() + 2 > BUFFER_SIZE) flush_buffer();
    if (c == '\n') buffer_ += '\r';
    buffer_ += c;
  }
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
  write(text);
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
    const int written = write_some(handle_, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw GeneralFailure("无法写入文件 " + path_text(target_) + ": " + error_text(errno));
    }
    done += static_cast<std::size_t>(written);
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
      throw GeneralFailure("无法写入文件 " + path_text(target_) + ": " + error_text(errno));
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
  const std::intptr_t handle = handle_;
  handle_ = -1;
  if (close_handle(handle) != 0) {
    throw GeneralFailure("无法写入文件 " + path_text(target_) + ": " + error_text(errno));
  }
  std::error_code error;
  std::filesystem::rename(temp_path_, target_, error);
  if (error) throw GeneralFailure("无法写入文件 " + path_text(target_) + ": " + error.message());
  committed_ = true;
}

}  // namespace tape
