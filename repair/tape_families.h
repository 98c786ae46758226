// The kinds of tape the programs make, as photos are searched for them: the new tapes first, so that a place
// both kinds make (the new tapes' book is also the book of old parents ending 4879.04-4893.01 m) is named as
// a new tape first.
#pragma once

#include "tape_family.h"

namespace tape::repair {

[[nodiscard]] TapeFamilies every_tape_family();

}  // namespace tape::repair
