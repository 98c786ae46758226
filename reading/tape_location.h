// Where a run of columns read from a photo stands on the tapes the programs make: which code book, which
// columns. Two witnesses answer: the codes of the columns, searched in every book of every kind of tape at
// once, and the printed scale labels read beside them, which must agree with the place the codes give. An
// answer comes only when the codes fit exactly one place that every label read agrees with. Pure functions;
// safe to call from several threads at once.
#pragma once

#include <cstdint>
#include <vector>

#include "tape_family.h"

namespace tape::reading {

// One column read: its two codes and where it stands in the run.
struct ColumnCodes {
  std::int64_t offset = 0;  // columns along the tape from the run's first column
  std::int32_t top = 0;     // code number of the top marker
  std::int32_t bottom = 0;  // code number of the bottom marker
};

// A label of the scale read with confidence: the number printed beside the tick that stands `tick_mm` along
// the tape from the start of the run's column at offset 0. Ticks stand on column edges and centres, so
// tick_mm is a multiple of 10.
struct ScaleLabel {
  std::int64_t tick_mm = 0;
  std::int64_t value_cm = 0;
};

// How far, in centimetres, a label may stand from the centimetre of its tick on the tape and still agree: a
// document labels its first tick with the centimetre of its start as typed, which may lie up to 1 cm past
// the column edge where that tick stands, and a label drawn beside the end of a print file is placed a
// centimetre off.
inline constexpr std::int64_t LABEL_AGREEMENT_CM = 2;

struct TapePlace {
  // The kinds whose tapes hold this book at these columns: the kind the user named alone, otherwise every
  // kind that does, in the order the hint lists them.
  TapeFamilies families;
  std::int32_t book_size = 0;                // codes in the book
  std::int64_t first_column = 0;             // column index of the run's first column (offset 0)
  std::int64_t last_column = 0;              // column index of its last column
  double first_metres = 0;                   // where the first column begins: 2 cm * first_column
  double last_metres = 0;                    // where the last column begins
  std::vector<std::int64_t> unread_columns;  // columns between the first and the last that the run lacks
  std::int64_t labels_agreeing = 0;          // labels given, all of which agree with this place
  // Those labels, their ticks along the tape from the start of first_column.
  std::vector<ScaleLabel> labels;
  bool settled_by_labels = false;  // the codes alone fit elsewhere too; the labels ruled that out
  // Labels read that agree with no place the codes fit and with no other label: each a misread on its own,
  // set aside rather than let overrule the codes and the labels that agree with them. Ticks as `labels`.
  std::vector<ScaleLabel> labels_set_aside;
  // Columns read whose codes belong elsewhere, between at least MIN_PATCH_SIDE columns on either side that
  // agree on this place: a patch laid wrong, which counts as damage. They are among unread_columns.
  std::vector<std::int64_t> foreign_columns;
};

// Columns that must agree on one place on either side of a stretch of columns whose codes belong elsewhere
// for that stretch to be taken as a wrong patch rather than the photo refused.
inline constexpr std::size_t MIN_PATCH_SIDE = 6;

// Whether `label` agrees with the run's column at offset 0 standing at column `first_column`.
[[nodiscard]] bool label_agrees(const ScaleLabel& label, std::int64_t first_column);

// The one place where every column of `run` shows its codes and every label of `labels` agrees. Every book
// of every kind in hint.families is searched (and the book of a tape named by its range). Places of the same
// book and columns that several kinds make are one place.
//
// Without labels: with nothing said, the answer is the one place the codes fit. With a kind named, the codes
// must fit that kind and nowhere else; with a whole tape named, its book at columns inside it and nowhere
// else. With labels: the labels choose among the places the codes fit (they settle between books the codes
// alone cannot); the place they choose must be where the hint says.
//
// Labels witness together with those they agree with: a label that agrees with no place the codes fit, while
// others do and no other label agrees with it, is set aside (labels_set_aside); a lone label, or labels that
// agree among themselves, that the codes contradict still refuse. Codes that no book holds whole, where one
// stretch of columns disagrees between at least MIN_PATCH_SIDE columns on either side that agree on one
// place, are placed there with that stretch as damage (foreign_columns).
//
// Throws ReadingRefused (in Chinese) when no two columns of the run are neighbours (a single column's pair
// of codes repeats along a tape), when no book holds the run, when the labels agree with no place the codes
// fit, when several places remain (naming each with its book, its tapes' ends and its metres, and what
// settles it: a photo of more columns, or the tape's range), or when the place is not where the hint says
// (naming where the codes and the labels put it). Throws InvalidInput for a named range no tape of that kind
// has. REQUIRES: the run's offsets are distinct; a hint with a whole tape names its kind.
[[nodiscard]] TapePlace locate(const std::vector<ColumnCodes>& run, const std::vector<ScaleLabel>& labels,
                               const TapeHint& hint);

}  // namespace tape::reading
