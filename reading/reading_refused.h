// The failure of reading a photo or placing what it shows: the photo cannot be read as one strip of tape, or
// what was read does not name one place on one tape. Its message, in Chinese, says what was seen and what
// would settle it. A GeneralFailure, so that it reaches the user as every other failure does; callers that
// show a refusal differently from a broken file can catch it first.
#pragma once

#include "failures.h"

namespace tape::reading {

class ReadingRefused : public GeneralFailure {
 public:
  explicit ReadingRefused(const std::string& message) : GeneralFailure(message) {}
};

}  // namespace tape::reading
