// Plain progress lines on standard output, one whole line at a time from any thread. Lines are dropped when the
// program has no standard output.
#pragma once

#include <string_view>

namespace tape {

void log_line(std::string_view line);

}  // namespace tape
