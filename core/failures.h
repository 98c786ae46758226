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

}  // namespace tape
