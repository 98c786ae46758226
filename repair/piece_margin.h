// How much good tape a piece takes beyond the damage, in whole columns. A header of its own, so that a
// command line can check the margin without the libraries that read photos.
#pragma once

#include <cstdint>

namespace tape::repair {

inline constexpr std::int64_t DEFAULT_MARGIN_COLUMNS = 2;
// The margin is a small whole number of columns: enough to cut in good tape, never a piece of metres.
inline constexpr std::int64_t MAX_MARGIN_COLUMNS = 50;
// A piece that reaches more than this many columns beyond the damage on a side is asked about before it is
// made.
inline constexpr std::int64_t LONG_PIECE_COLUMNS = 20;

}  // namespace tape::repair
