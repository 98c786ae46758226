// How typed metres become numbers. Pure functions, safe from any thread.
#pragma once

#include <string_view>

namespace tape {

// Reads typed metres: surrounding Unicode white space is ignored; then an optional sign and either
// inf/infinity/nan in any letter case, or a decimal number with an optional exponent, where digits of any
// script count and a single underscore may stand between two digits. Overflow gives an infinity of the sign,
// underflow zero. Anything else (the empty text, invalid UTF-8 included) throws InvalidInput naming the
// rejected text.
[[nodiscard]] double parse_metres(std::string_view text);

}  // namespace tape
