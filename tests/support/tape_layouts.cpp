/*
 * Forwards each test helper to the code of the two tape kinds, so that tests get their layouts
 * from the generators themselves and their hints from one shared family list.
 */
#include "tape_layouts.h"

#include "new_tape_family.h"
#include "new_tape_generation.h"
#include "old_tape_family.h"
#include "old_tape_generation.h"

namespace tape::testing_support {

DocumentLayout old_layout(std::int64_t length, double start) {
  return old_tape::document_layout(length, start);
}

DocumentLayout new_layout(std::int64_t length, double start, std::int64_t segment) {
  return new_tape::segment_layout(length, start, segment);
}

TapeFamilies tape_families() { return {new_tape::family(), old_tape::family()}; }

TapeHint any_tape() { return TapeHint::any(tape_families()); }

// Both families go into the hint, and the second argument picks one of them.
TapeHint new_tape() { return TapeHint::of_kind(tape_families(), new_tape::family()); }

TapeHint parent_tape(double start, double end) {
  return TapeHint::whole(tape_families(), old_tape::family(), {start, end});
}

}  // namespace tape::testing_support
