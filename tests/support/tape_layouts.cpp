#include "tape_layouts.h"

#include "new_tape_generation.h"
#include "old_tape_generation.h"

namespace tape::testing_support {

DocumentLayout old_layout(std::int64_t length, double start) {
  return old_tape::document_layout(length, start);
}

DocumentLayout new_layout(std::int64_t length, double start, std::int64_t segment) {
  return new_tape::segment_layout(length, start, segment);
}

}  // namespace tape::testing_support
