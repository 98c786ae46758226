/*
 * Runs a callback and passes its exceptions on; one not derived from std::exception goes through
 * without a log line.
 */
#include "progress_log.h"

#include <string>

#include "failure_text.h"
#include "failures.h"

namespace tape {

void log_generation_failure(const std::function<void()>& generation) {
  try {
    generation();
  } catch (const GenerationStopped&) {
    throw;
  } catch (const std::exception& e) {
    log_line(generation_failure_line(e));
    throw;
  }
}

}  // namespace tape
