// The new tapes as photos of them are read and repaired: one fixed book of 700 codes, columns up to 4800 m;
// a piece is a new-tape document of its columns, labelled as the new-tape documents label theirs.
#pragma once

#include <memory>

#include "tape_family.h"

namespace tape::new_tape {

// The process's one new-tape family.
[[nodiscard]] std::shared_ptr<const TapeFamily> family();

}  // namespace tape::new_tape
