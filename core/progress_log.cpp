#include "progress_log.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "failures.h"

namespace tape {

void log_line(std::string_view line) {
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  // Failures are ignored on purpose: without a standard output the lines are simply dropped.
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void log_generation_failure(const std::function<void()>& generation) {
  try {
    generation();
  } catch (const GenerationStopped&) {
    throw;
  } catch (const std::exception& e) {
    log_line(std::string("生成码带时发生错误: ") + e.what());
    throw;
  }
}

}  // namespace tape
