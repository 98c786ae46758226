#include "console.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>
#include <iostream>
#include <streambuf>
#include <string>

#include "wide_text.h"
#else
#include <csignal>
#endif

namespace tape {

namespace {

std::mutex& output_mutex() {
  static std::mutex mutex;
  return mutex;
}

#ifdef _WIN32

// The handle when it is a console, else nullptr.
HANDLE console_of(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle
                                                                                              : nullptr;
}

// Length of the longest prefix of `bytes` that does not end inside a UTF-8 sequence.
std::size_t complete_prefix(std::string_view bytes) {
  std::size_t end = bytes.size();
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back for the lead
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    if (length > back) end = bytes.size() - back;
    break;
  }
  return end;
}

// UTF-8 text to the console as UTF-16, line feeds as CR LF.
void write_to_console(HANDLE console, std::string_view text) {
  std::string lines;
  lines.reserve(text.size() + 8);
  for (const char c : text) {
    if (c == '\n') lines += '\r';
    lines += c;
  }
  const std::wstring wide = detail::wide_from_utf8(lines);
  std::size_t done = 0;
  while (done < wide.size()) {
    DWORD written = 0;
    const auto size = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 1u << 14));
    if (!WriteConsoleW(console, wide.data() + done, size, &written, nullptr) || written == 0) return;
    done += written;
  }
}

// What a standard stream receives, passed on to its console as Unicode text. Unbuffered, so that the lines of
// std::cout, std::cerr and log_line keep their order; only an unfinished UTF-8 sequence waits for its rest.
class ConsoleBuffer final : public std::streambuf {
 public:
  explicit ConsoleBuffer(HANDLE console) : console_(console) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    put(std::string_view(&byte, 1));
    return c;
  }

  std::streamsize xsputn(const char* data, std::streamsize size) override {
    put(std::string_view(data, static_cast<std::size_t>(size)));
    return size;
  }

 private:
  void put(std::string_view bytes) {
    const std::lock_guard lock(output_mutex());
    pending_.append(bytes);
    const std::size_t complete = complete_prefix(pending_);
    write_to_console(console_, std::string_view(pending_).substr(0, complete));
    pending_.erase(0, complete);
  }

  const HANDLE console_;
  std::string pending_;  // guarded by output_mutex()
};

UINT code_page_before = 0;

void restore_code_page() { SetConsoleOutputCP(code_page_before); }

#endif

}  // namespace

void prepare_console() {
#ifndef _WIN32
  // A reader that goes away (tapegen ... | head -1) makes writes fail with EPIPE instead of ending the
  // process; log_line then drops the lines and the job finishes.
  std::signal(SIGPIPE, SIG_IGN);
#else
  const UINT code_page = GetConsoleOutputCP();  // 0 without a console
  if (code_page != 0 && code_page != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
    code_page_before = code_page;
    std::atexit(restore_code_page);
  }
  // The buffers live as long as the process: the streams are flushed after every static object is gone.
  if (const HANDLE out = console_of(STD_OUTPUT_HANDLE)) {
    std::cout.flush();
    std::cout.rdbuf(new ConsoleBuffer(out));
  }
  if (const HANDLE err = console_of(STD_ERROR_HANDLE)) {
    auto* buffer = new ConsoleBuffer(err);
    std::cerr.rdbuf(buffer);
    std::clog.rdbuf(buffer);
  }
#endif
}

namespace {
std::atomic<int> commands_without_progress{0};
std::atomic<bool> output_gone{false};
}  // namespace

ProgressLinesOff::ProgressLinesOff() { commands_without_progress.fetch_add(1, std::memory_order_relaxed); }

ProgressLinesOff::~ProgressLinesOff() { commands_without_progress.fetch_sub(1, std::memory_order_relaxed); }

void log_line(std::string_view line) {
  if (commands_without_progress.load(std::memory_order_relaxed) > 0) return;
  if (output_gone.load(std::memory_order_relaxed)) return;
  const std::lock_guard lock(output_mutex());
#ifdef _WIN32
  if (const HANDLE console = console_of(STD_OUTPUT_HANDLE)) {
    std::fflush(stdout);  // anything the C runtime still holds goes first
    write_to_console(console, std::string(line) + '\n');
    return;
  }
#endif
  // Without a standard output, or once it cannot take more (its reader went away), the lines are dropped.
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::clearerr(stdout);
    output_gone.store(true, std::memory_order_relaxed);
  }
}

}  // namespace tape
