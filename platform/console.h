// Plain lines on standard output, one whole line at a time from any thread, and a console that shows UTF-8
// text as written. Lines are dropped when the program has no standard output.
#pragma once

#include <string_view>

namespace tape {

// Keeps the program running when its standard output is a pipe whose reader went away (the lines are then
// dropped). Makes UTF-8 text show as written in a Windows console: sets the console's output code page to
// UTF-8 (the earlier one comes back when the program exits normally) and passes what std::cout, std::cerr and
// std::clog receive to the console as Unicode text, which no code page or C runtime can mangle. Files and
// pipes keep receiving the bytes as they are; nothing of this happens elsewhere, nor without a console. Call
// once, at the start of main, before other threads write.
void prepare_console();

// Writes `line` and a line feed (CR LF on Windows) to standard output and flushes. A Windows console receives
// the UTF-8 text as Unicode, with or without prepare_console. Thread-safe.
void log_line(std::string_view line);

// While one lives, log_line writes nothing, for a command whose standard output carries one answer that a
// script reads (tapegen --json). Thread-safe.
class ProgressLinesOff {
 public:
  ProgressLinesOff();
  ~ProgressLinesOff();
  ProgressLinesOff(const ProgressLinesOff&) = delete;
  ProgressLinesOff& operator=(const ProgressLinesOff&) = delete;
};

}  // namespace tape
