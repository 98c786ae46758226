/*
 * Lists the new tape family, then the old one.
 */
#include "tape_families.h"

#include "new_tape_family.h"
#include "old_tape_family.h"

namespace tape::repair {

TapeFamilies every_tape_family() { return {new_tape::family(), old_tape::family()}; }

}  // namespace tape::repair
