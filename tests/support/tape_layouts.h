// Tape document layouts as the two tape kinds make them, for tests that write, lay out or print documents.
#pragma once

#include <cstdint>

#include "tape_document.h"

namespace tape::testing_support {

// An old tape's document of `length` columns from `start` metres.
[[nodiscard]] DocumentLayout old_layout(std::int64_t length, double start);

// Segment `segment` (from 1) of a new tape from `start` metres, `length` columns long.
[[nodiscard]] DocumentLayout new_layout(std::int64_t length, double start, std::int64_t segment = 1);

}  // namespace tape::testing_support
