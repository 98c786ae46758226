// The Flate (zlib) encoding of PDF streams: what the print files compress for their own streams and what they
// read back from cairo's. Pure functions; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tape::print {

// `bytes` compressed as a FlateDecode stream holds them.
[[nodiscard]] std::string deflated(std::string_view bytes);

// The bytes a FlateDecode stream holds; nullopt when `stream` is not one, or holds more than `limit` bytes.
[[nodiscard]] std::optional<std::string> inflated(std::string_view stream, std::size_t limit);

}  // namespace tape::print
