// The two kinds of failure that travel through the system. Both carry the text that the user finally sees after
// the prefix chosen by whoever reports it (a window handler, the runner, or tapegen's main).
#pragma once

#include <stdexcept>

namespace tape {

// Bad or out-of-range entries typed by the user.
class InvalidInput : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Everything else: files, folders, generation.
class GeneralFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raised inside a generation when the window that asked for it closes: the generation stops early and writes no
// document. Nobody is told, so it is not a failure kind of its own.
class GenerationStopped : public std::runtime_error {
 public:
  GenerationStopped() : std::runtime_error("generation stopped") {}
};

}  // namespace tape
