/*
 * Joins what the new-tape and old-tape modules each offer into single lists, whose order follows
 * the order of the operands.
 */
#include "tape_kinds.h"

#include "new_tape_commands.h"
#include "new_tape_family.h"
#include "old_tape_commands.h"
#include "old_tape_family.h"

namespace tape::kinds {

namespace {

template <typename T>
std::vector<T> joined(std::vector<T> first, std::vector<T> second) {
  first.insert(first.end(), std::make_move_iterator(second.begin()), std::make_move_iterator(second.end()));
  return first;
}

}  // namespace

TapeFamilies every_tape_family() { return {new_tape::family(), old_tape::family()}; }

// The old tapes' commands come first here, while the other two lists start with the new tapes.
std::vector<TapeCommand> tape_commands() {
  return joined(old_tape::tape_commands(), new_tape::tape_commands());
}

std::vector<PhotoHintOption> photo_hint_options() {
  return joined(new_tape::photo_hint_options(), old_tape::photo_hint_options());
}

}  // namespace tape::kinds
