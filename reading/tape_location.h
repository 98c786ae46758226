// Where a run of columns read from a photo stands on the tapes the programs make: which code book, which
// columns. It searches every book at once: the new tapes' book (700 codes, columns up to 4800 m) and the
// book of every old tape whose parent ends at most at 4800 m (2 to 694 codes, each up to the columns its
// parents can reach). An answer comes only when exactly one place explains every column read. Pure
// functions; safe to call from several threads at once.
#pragma once

#include <cstdint>
#include <vector>

namespace tape::reading {

// The books searched: the new tapes' one book (columns up to the new tapes' longest end), and the old tapes'
// books for parents ending up to there too, the length old tapes are made to; a parent range beyond it is
// searched in its own book as well. The new-tape program's own constants; a test holds them equal.
inline constexpr std::int32_t NEW_TAPE_BOOK = 700;
inline constexpr double LONGEST_TAPE_METRES = 4800;

// One column read: its two codes and where it stands in the run.
struct ColumnCodes {
  std::int64_t offset = 0;  // columns along the tape from the run's first column
  std::int32_t top = 0;     // code number of the top marker
  std::int32_t bottom = 0;  // code number of the bottom marker
};

// What the user says about the tape. It rules out places, never adds certainty: whatever else fits as well
// still refuses the answer (see locate).
struct TapeHint {
  enum class Kind {
    any,           // nothing said: every book
    new_tape,      // a new tape
    parent_range,  // an old tape (or a sub-tape of one) whose parent runs from parent_start to parent_end
  };
  Kind kind = Kind::any;
  double parent_start = 0;  // metres, for parent_range
  double parent_end = 0;    // metres, for parent_range

  [[nodiscard]] static TapeHint any() { return {}; }
  [[nodiscard]] static TapeHint new_tape() { return {Kind::new_tape, 0, 0}; }
  [[nodiscard]] static TapeHint parent(double start, double end) { return {Kind::parent_range, start, end}; }
};

// How far, in metres, a typed parent range may be wrong at either end: places of the books such an end
// would make that lie this close to the range still count against an answer.
inline constexpr double PARENT_RANGE_DOUBT_METRES = 1;

struct TapePlace {
  bool new_tape = false;                     // the new tapes' book; otherwise an old tape's
  std::int32_t book_size = 0;                // codes in the book
  std::int64_t first_column = 0;             // column index of the run's first column (offset 0)
  std::int64_t last_column = 0;              // column index of its last column
  double first_metres = 0;                   // where the first column begins: 2 cm * first_column
  double last_metres = 0;                    // where the last column begins
  std::vector<std::int64_t> unread_columns;  // columns between the first and the last that the run lacks
  // An old tape's book is the book of parent tapes ending from parent_end_min to parent_end_max metres (ends
  // typed with two decimals); 0 for the new tapes' book.
  double parent_end_min = 0;
  double parent_end_max = 0;
};

// The one place where every column of `run` shows its codes. Without a hint, every book is searched. With
// new_tape, the answer must be the new tapes' book. With parent_range, it must be the parent's book
// (codebook_size_for_end(parent_end), searched even beyond the 694 books of tapes to 4800 m) at columns
// inside [parent_start, parent_end). Places of the new tapes' book, and of the old books that a parent end
// within PARENT_RANGE_DOUBT_METRES of the one given would make, count against it when they lie within that
// distance of the range: a parent typed a metre wrong never gives a confident wrong answer. Places
// elsewhere are ruled out by the range: that is how a parent range settles a photo that fits several
// books.
// Throws ReadingRefused (in Chinese) when no two columns of the run are neighbours (a single column's pair of
// codes repeats along a tape), when no book holds the run, or when the place is not the one named above
// (several places fit, naming each with its book, its parents' ends and its metres, and what settles it: a
// photo of more columns, or the parent range; or the fitting place is not where the hint says). Throws
// InvalidInput for a parent range that is not finite, starts below 0 or does not end after its start.
// REQUIRES: the run's offsets are distinct.
[[nodiscard]] TapePlace locate(const std::vector<ColumnCodes>& run, const TapeHint& hint = {});

}  // namespace tape::reading
