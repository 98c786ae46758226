// Unicode character classes shared by the number parser and the code-page pipeline. Internal to the core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tape::detail {

struct DecodedChar {
  char32_t code_point;
  std::size_t length;  // bytes taken from the input
};

// Decodes one UTF-8 sequence at text[pos]; nullopt for a malformed sequence (overlong, surrogate, truncated,
// beyond U+10FFFF). REQUIRES: pos < text.size().
[[nodiscard]] std::optional<DecodedChar> decode_utf8(std::string_view text, std::size_t pos);

// Position of the first byte that does not begin a valid UTF-8 sequence, or nullopt when the text is valid.
[[nodiscard]] std::optional<std::size_t> first_invalid_utf8(std::string_view text);

// Letters, digits and other numeric characters of any script, and the underscore.
[[nodiscard]] bool is_word_char(char32_t c);

// Value 0..9 of a decimal digit of any script (general category Nd), or -1.
[[nodiscard]] int decimal_digit_value(char32_t c);

// ASCII space, tab, LF, VT, FF, CR, and any non-ASCII Unicode white space.
[[nodiscard]] bool is_white_space(char32_t c);

}  // namespace tape::detail
