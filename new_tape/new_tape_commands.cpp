/*
 * Describes the new-tape command and photo flag as data: their texts, and a callback that turns
 * the values into entries or a hint.
 */
#include "new_tape_commands.h"

#include "new_tape_entry.h"
#include "new_tape_family.h"
#include "new_tape_generation.h"
#include "new_tape_text.h"

namespace tape::new_tape {

std::vector<TapeCommand> tape_commands() {
  return {{"new",
           new_command_text(NEW_TAPE_BOOK_SIZE, MAX_END_METRES),
           {{"START", START_VALUE_TEXT}, {"END", END_VALUE_TEXT}},
           [](const std::vector<std::string>& values) {
             // The texts go on unparsed, as NewTape::plan checks them; at() throws when a value is
             // absent.
             return KindEntries{std::make_shared<NewTape>(), values.at(0), values.at(1)};
           }}};
}

std::vector<PhotoHintOption> photo_hint_options() {
  return {{"--new", "", NEW_OPTION_TEXT, [](TapeFamilies every, const std::vector<std::string>&) {
             return TapeHint::of_kind(std::move(every), family());
           }}};
}

}  // namespace tape::new_tape
