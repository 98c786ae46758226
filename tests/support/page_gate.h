// Test support: a code page that holds a generation at a known point while the test does something else.
#pragma once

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

}  // namespace tape::testing_support
