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

namespace {

constexpr auto GATE_PATIENCE = std::chrono::minutes(1);

// Opens the pipe's write end once a reader has it open (or waits in open); -1 after the deadline.
int open_for_reader(const fs::path& page, std::chrono::steady_clock::time_point deadline) {
  int fd;
  // Opening the write end without blocking succeeds once a reader has the pipe open (or waits in open).
  while ((fd = ::open(page.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
    if (errno != ENXIO || std::chrono::steady_clock::now() > deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool write_all(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;  // the reader went away
    done += static_cast<std::size_t>(written);
  }
  return true;
}

// How many descriptors of this process have `page` open. A reader blocked in open has none yet.
int opened_here(const fs::path& page) {
  const fs::path absolute = fs::absolute(page);
  int count = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd", error)) {
    std::error_code ignored;
    if (fs::read_symlink(entry.path(), ignored) == absolute) ++count;
  }
  return count;
}

// Waits until `done` holds or the deadline passes.
template <typename Condition>
void wait_for(Condition done, std::chrono::steady_clock::time_point deadline) {
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

bool PageGate::wait_until_reached(std::size_t reads_to_pass) {
  const auto deadline = std::chrono::steady_clock::now() + GATE_PATIENCE;
  for (std::size_t read = 0; read < reads_to_pass; ++read) {
    const int fd = open_for_reader(page_, deadline);
    if (fd < 0) {
      ADD_FAILURE() << "no generation read " << page_ << " " << read + 1 << " times";
      return false;
    }
    // The reader cannot see the end of the page while this end is open: once it holds the pipe beside this
    // end, closing lets it finish, and once no descriptor holds the pipe any more, the next reader to open
    // it is a new read.
    if (write_all(fd, text_)) wait_for([this] { return opened_here(page_) >= 2; }, deadline);
    ::close(fd);
    wait_for([this] { return opened_here(page_) == 0; }, deadline);
  }
  fd_ = open_for_reader(page_, deadline);
  if (fd_ < 0) {
    ADD_FAILURE() << "no generation opened " << page_;
    return false;
  }
  return true;
}

void PageGate::release() {
  if (released_) return;
  released_ = true;
  if (fd_ >= 0) (void)write_all(fd_, text_);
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
