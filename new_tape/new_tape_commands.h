// How a command line offers the new-tape kind: the command that makes its tapes ("new"), and the photo
// commands' flag that names it ("--new").
#pragma once

#include <vector>

#include "tape_commands.h"

namespace tape::new_tape {

[[nodiscard]] std::vector<TapeCommand> tape_commands();
[[nodiscard]] std::vector<PhotoHintOption> photo_hint_options();

}  // namespace tape::new_tape
