// The old tapes as photos of them are read and repaired: a parent's book is the smallest one whose rows reach
// its end, so every book from 2 codes up is some parent's; a user names a tape by its parent's range; a piece
// is a sub-tape of the parent, labelled as the old-tape documents label theirs.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "tape_family.h"

namespace tape::old_tape {

// The largest book an old tape is cut from: the code pages hold the markers 1 to 999 (DICT_6X6_1000 has no
// more), and a parent needs the page of its book's size. Parents of book 999 end up to 9970.03 m.
inline constexpr std::int32_t LARGEST_BOOK_SIZE = 999;

// The ends, typed with two decimals, of the parents whose book has `size` codes. REQUIRES: size >= 2.
[[nodiscard]] EndRange parent_ends(std::int32_t size);

// The process's one old-tape family.
[[nodiscard]] std::shared_ptr<const TapeFamily> family();

// What the old-tape window's parent entries say of a photo's tape, among `every` kind the programs make:
// nothing while both are empty, otherwise an old tape cut from the parent they hold. Throws InvalidInput when
// only one is filled ("请填写母码带终点，或把起点和终点都留空（在所有码本中查找）"), and as _parse_range does
// for a parent range it refuses.
[[nodiscard]] TapeHint parent_entries_hint(std::string_view start_text, std::string_view end_text,
                                           TapeFamilies every);

}  // namespace tape::old_tape
