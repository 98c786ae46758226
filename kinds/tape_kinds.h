// The kinds of tape the programs make, in one place: how photos are searched for them, and how tapegen offers
// them. Adding a kind means adding it here (and its program to programs.list); nothing else lists the kinds.
#pragma once

#include <vector>

#include "tape_commands.h"
#include "tape_family.h"

namespace tape::kinds {

// Every kind, as photos are searched for them: the new tapes first, so that a place both kinds make (the new
// tapes' book is also the book of old parents ending 4879.04-4893.01 m) is named as a new tape first.
[[nodiscard]] TapeFamilies every_tape_family();

// tapegen's tape commands, in the order its help lists them.
[[nodiscard]] std::vector<TapeCommand> tape_commands();

// The photo commands' options that name a kind, in the order their usage lists them.
[[nodiscard]] std::vector<PhotoHintOption> photo_hint_options();

}  // namespace tape::kinds
