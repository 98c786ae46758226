// Plain lines on standard output, one whole line at a time from any thread. Lines are dropped when the program
// has no standard output.
#pragma once

#include <string_view>

namespace tape {

// Writes `line` and a line feed to standard output and flushes. Thread-safe.
void log_line(std::string_view line);

}  // namespace tape
