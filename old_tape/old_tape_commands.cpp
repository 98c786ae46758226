/*
 * Describes the old-tape kinds to a command line as tables of names, help texts and callbacks.
 * Each callback receives the typed values in the order its table lists them and turns them into a
 * tape kind with its two entries, or into a photo hint. Nothing is parsed until a callback runs.
 */
#include "old_tape_commands.h"

#include "old_tape_entry.h"
#include "old_tape_family.h"
#include "old_tape_text.h"

namespace tape::old_tape {

std::vector<TapeCommand> tape_commands() {
  return {
      {"old",
       OLD_COMMAND_TEXT,
       {{"START", START_VALUE_TEXT}, {"END", END_VALUE_TEXT}},
       [](const std::vector<std::string>& values) {
         // The texts pass on unparsed; ParentTape::plan checks them later.
         return KindEntries{std::make_shared<ParentTape>(), values.at(0), values.at(1)};
       }},
      // The parent's values are checked first, as the window's switch to the sub-tape page checks them.
      {"sub",
       SUB_COMMAND_TEXT,
       {{"PARENT_START", PARENT_START_VALUE_TEXT},
        {"PARENT_END", PARENT_END_VALUE_TEXT},
        {"START", SUB_START_VALUE_TEXT},
        {"END", SUB_END_VALUE_TEXT}},
       [](const std::vector<std::string>& values) {
         // Values 0 and 1 are the parent, parsed here, so a bad parent throws InvalidInput before
         // the stretch in values 2 and 3 is looked at.
         return KindEntries{sub_tape_of(values.at(0), values.at(1)), values.at(2), values.at(3)};
       }},
  };
}

std::vector<PhotoHintOption> photo_hint_options() {
  return {{"--parent", "START END", PARENT_OPTION_TEXT,
           [](TapeFamilies every, const std::vector<std::string>& values) {
             const auto [start, end] = _parse_range(values.at(0), values.at(1));
             return TapeHint::whole(std::move(every), family(), {start, end});
           }}};
}

}  // namespace tape::old_tape
