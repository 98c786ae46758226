#include "progress_log.h"

#include <string>

#include "failures.h"

namespace tape {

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
