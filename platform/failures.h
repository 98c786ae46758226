// The two kinds of failure that travel through the system. Both carry the text that the user finally sees
// after the prefix chosen by whoever reports it (a window handler, the runner, or tapegen's main).
#pragma once

#include <stdexcept>
#include <string>

namespace tape {

// Bad or out-of-range entries typed by the user.
class InvalidInput : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Everything else: files, folders, generation.
class GeneralFailure : public std::runtime_error {
 public:
  // What the failure is about, where that changes how it is shown: some screens show the folder checks' texts
  // on their own, without a prefix.
  enum class Subject { other, missing_folder };

  explicit GeneralFailure(const std::string& message, Subject subject = Subject::other)
      : std::runtime_error(message), subject_(subject) {}

  [[nodiscard]] Subject subject() const noexcept { return subject_; }

 private:
  Subject subject_;
};

// Raised inside a generation when the window that asked for it closes: the generation stops early and writes
// no document. Nobody is told, so it is not a failure kind of its own.
class GenerationStopped : public std::runtime_error {
 public:
  GenerationStopped() : std::runtime_error("generation stopped") {}
};

}  // namespace tape
