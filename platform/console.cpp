#include "console.h"

#include <cstdio>
#include <mutex>

namespace tape {

void log_line(std::string_view line) {
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  // Failures are ignored on purpose: without a standard output the lines are simply dropped.
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace tape
