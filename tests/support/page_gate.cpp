#include "page_gate.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <system_error>
#include <thread>

#include "code_folder.h"

namespace tape::testing_support {

namespace fs = std::filesystem;

PageGate::PageGate(fs::path page) : page_(std::move(page)), text_(read_text(page_)) {
  // A reader that stops early must fail our write, not end the test process.
  std::signal(SIGPIPE, SIG_IGN);
  fs::remove(page_);
  if (::mkfifo(page_.c_str(), 0644) != 0) throw std::system_error(errno, std::generic_category(), "mkfifo");
}

PageGate::~PageGate() {
  // A reader may be waiting: open without waiting for one, so that the test never hangs here.
  if (!released_ && fd_ < 0) fd_ = ::open(page_.c_str(), O_WRONLY | O_NONBLOCK);
  release();
}

bool PageGate::wait_until_reached() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  // Opening the write end without blocking succeeds once a reader has the pipe open (or waits in open).
  while ((fd_ = ::open(page_.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
    if (errno != ENXIO || std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "no generation opened " << page_;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  return true;
}

void PageGate::release() {
  if (released_) return;
  released_ = true;
  for (std::size_t done = 0; fd_ >= 0 && done < text_.size();) {
    const ssize_t written = ::write(fd_, text_.data() + done, text_.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;  // the reader went away
    done += static_cast<std::size_t>(written);
  }
  // The plain page replaces the pipe before the reader sees the end of it: a generation that comes back for
  // the page (the new-tape one reads it once per cell) finds the file and never waits again.
  const fs::path temporary = page_.string() + ".restored";
  std::ofstream(temporary, std::ios::binary) << text_;
  std::error_code ignored;  // called from the destructor too, where nothing may be thrown
  fs::rename(temporary, page_, ignored);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace tape::testing_support
