// Tape document layouts as the two tape kinds make them, for tests that write, lay out or print documents;
// the kinds as photos are searched for them.
#pragma once

#include <cstdint>

#include "tape_document.h"
#include "tape_family.h"

namespace tape::testing_support {

// An old tape's document of `length` columns from `start` metres.
[[nodiscard]] DocumentLayout old_layout(std::int64_t length, double start);

// Segment `segment` (from 1) of a new tape from `start` metres, `length` columns long.
[[nodiscard]] DocumentLayout new_layout(std::int64_t length, double start, std::int64_t segment = 1);

// Every kind of tape the programs make, as photos are searched for them (new tapes first); and hints.
[[nodiscard]] TapeFamilies tape_families();
[[nodiscard]] TapeHint any_tape();
[[nodiscard]] TapeHint new_tape();
// An old tape cut from the parent start-end.
[[nodiscard]] TapeHint parent_tape(double start, double end);

}  // namespace tape::testing_support
