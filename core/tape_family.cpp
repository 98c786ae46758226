/*
 * Compares two hints by their named family pointer and exact tape ends, ignoring the families
 * lists.
 */
#include "tape_family.h"

namespace tape {

bool TapeHint::says_the_same(const TapeHint& other) const {
  if (named != other.named || tape.has_value() != other.tape.has_value()) return false;
  return !tape || (tape->start == other.tape->start && tape->end == other.tape->end);
}

}  // namespace tape
