// Test support for injected faults: a code page that holds a generation at a known point while the test
// breaks something, file permissions that bind even root, and a file-size limit that stands in for a full
// disk.
#pragma once

#include <sys/resource.h>

#include <filesystem>
#include <string>

namespace tape::testing_support {

// Replaces a code page by a named pipe with the page's text behind it. A generation that opens the page waits
// there until release(), so whatever the test does in between happens during the generation, at a known
// point.
class PageGate {
 public:
  explicit PageGate(std::filesystem::path page);
  // Releases a generation still waiting, then puts the page back as a plain file.
  ~PageGate();
  PageGate(const PageGate&) = delete;
  PageGate& operator=(const PageGate&) = delete;

  // Waits until a reader has opened the page; false (with a test failure) after a minute without one.
  [[nodiscard]] bool wait_until_reached();
  // Hands the page's text to the reader and closes the pipe; the reader sees an ordinary page.
  void release();

 private:
  std::filesystem::path page_;
  std::string text_;
  int fd_ = -1;
  bool released_ = false;
};

// While alive, the calling thread (and the threads it starts) obeys file permission bits even as root: the
// capabilities that override them are lowered from its effective set, and raised again by the destructor.
// Without those capabilities to begin with, it changes nothing.
class PermissionsBind {
 public:
  PermissionsBind();
  ~PermissionsBind();
  PermissionsBind(const PermissionsBind&) = delete;
  PermissionsBind& operator=(const PermissionsBind&) = delete;

 private:
  unsigned saved_effective_ = 0;
};

// While alive, no file of the process may grow beyond `bytes`: a write past it fails with EFBIG ("File too
// large"), the way a full disk fails with ENOSPC, instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_limit_{};
  void (*saved_handler_)(int) = nullptr;
};

// While alive, the process may hold at most `bytes` of address space beyond what it holds now: an allocation
// past that throws std::bad_alloc. Not for sanitizer builds, which reserve terabytes of address space.
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(rlim_t bytes);
  ~AddressSpaceLimit();
  AddressSpaceLimit(const AddressSpaceLimit&) = delete;
  AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

 private:
  rlimit saved_limit_{};
};

// The names in a folder, sorted; hidden temporary files included.
[[nodiscard]] std::string folder_listing(const std::filesystem::path& folder);

}  // namespace tape::testing_support
