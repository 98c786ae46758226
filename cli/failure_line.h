// How tapegen and its modules show a failure: its one line on standard error.
#pragma once

#include <exception>
#include <ostream>

#include "failure_text.h"

namespace tape::cli {

// In a catch block: the failure being handled as `scene` shows it, as a line on `err`; its exit status.
inline int report_failure(std::ostream& err, FailureScene scene) {
  const ShownFailure failure = shown_failure(scene, std::current_exception());
  err << failure.text << '\n';
  return failure.exit_status;
}

}  // namespace tape::cli
