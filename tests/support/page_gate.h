// Test support: a code page that holds a generation at a known point while the test does something else.
#pragma once

#include <cstddef>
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

  // Lets the first `reads_to_pass` readers of this process read the page at once, then waits until the next
  // reader has opened it; false (with a test failure) after a minute without one. A new-tape generation reads
  // each page once before it writes anything (to compare the drawings): passing that read holds it at its
  // first page while a document is written.
  [[nodiscard]] bool wait_until_reached(std::size_t reads_to_pass = 0);
  // Hands the page's text to the reader and closes the pipe; the reader sees an ordinary page.
  void release();

 private:
  std::filesystem::path page_;
  std::string text_;
  int fd_ = -1;
  bool released_ = false;
};

}  // namespace tape::testing_support
