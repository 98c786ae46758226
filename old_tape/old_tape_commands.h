// How a command line offers the old-tape kinds: the commands that make parent tapes ("old") and sub-tapes
// ("sub"), and the photo commands' option that names a parent tape ("--parent START END").
#pragma once

#include <vector>

#include "tape_commands.h"

namespace tape::old_tape {

[[nodiscard]] std::vector<TapeCommand> tape_commands();
[[nodiscard]] std::vector<PhotoHintOption> photo_hint_options();

}  // namespace tape::old_tape
