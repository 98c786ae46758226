// The new-tape generation: every new tape is cut from one fixed code book of 700 codes, so a column's codes
// depend only on its position. A request is split into segments of 5000 columns (100 m) rendered in parallel,
// one document per segment. Generations may run at the same time; they share nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "generation.h"
#include "tape_range.h"

namespace tape::new_tape {

// Size of the one code book every new tape is cut from.
inline constexpr std::int32_t NEW_TAPE_BOOK_SIZE = 700;
inline constexpr std::int64_t SEGMENT_COLUMNS = 5000;
// Labels rise by this much from one segment's document to the next.
inline constexpr std::int64_t SEGMENT_LABEL_OFFSET_CM = 10000;
// Last tick candidate: 700 x 699 columns of 75.65011820330969 px, over the tick interval.
inline constexpr std::int64_t NEW_TAPE_LAST_TICK = 195720;

// One document's share of a new tape: columns [first_column, end_column) of the 700-code book's rows.
struct Segment {
  std::int64_t number;  // k, from 1
  std::int64_t first_column;
  std::int64_t end_column;
};

// Columns [start_column, end_column) cut into segments of SEGMENT_COLUMNS, the last one shorter; none when
// the range is empty.
[[nodiscard]] std::vector<Segment> split_segments(std::int64_t start_column, std::int64_t end_column);

// Where segment k's document goes: segment 1 to `output`, segment k >= 2 beside it with "_part" + k before
// ".html" ("0.0_800.0.html", "0.0_800.0_part2.html").
[[nodiscard]] std::filesystem::path segment_path(const std::filesystem::path& output, std::int64_t segment);

// The layout of segment k's document of `length` columns, for a request that starts at `start` metres:
// labels from the start's label base plus 10000 cm for each segment before it, ticks at every candidate up to
// NEW_TAPE_LAST_TICK that lies on the frame. Throws GeneralFailure when the start has no label.
[[nodiscard]] DocumentLayout segment_layout(std::int64_t length, double start, std::int64_t segment);

// The documents of the new tape of `request` (its start and end; the code-book end is unused), one per
// segment, for `output` and beside it: written several at once, each cell's drawing made from its code page
// read afresh (a memo of page bytes spares processing the same page twice), "码带段" + k + "处理完成" written
// after segment k. None when start and end lie in one column. Throws GeneralFailure when a metre value has no
// column. Drawing a cell throws GeneralFailure naming a page that is missing, unreadable or broken.
[[nodiscard]] GenerationPlan tape_documents(const std::filesystem::path& output, const TapeRange& request,
                                            const std::filesystem::path& code_folder);

}  // namespace tape::new_tape
