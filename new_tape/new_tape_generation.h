// The new-tape generation: every new tape is cut from one fixed code book of 700 codes, so a column's codes
// depend only on its position. A request is split into segments of 5000 columns (100 m) rendered in parallel,
// one document per segment. Generations may run at the same time; they share nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <vector>

#include "tape_kind.h"
#include "tape_range.h"

namespace tape::new_tape {

inline constexpr std::int64_t SEGMENT_COLUMNS = 5000;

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

// Writes the new tape of `request` (its start and end; the code-book end is unused) segment by segment.
// Progress lines, "码带段" + k + "处理完成" per segment and any failure ("生成码带时发生错误: " + message) go
// to standard output. Every submitted segment runs to its end and keeps its document; then the first failure
// in segment order is thrown as GeneralFailure. A request whose ends lie in one column fails with
// "所选区间没有可生成的码带内容". With a print paper in `options`, each segment's print file follows its
// document, drawn on a pool of one thread per processor; a print file's failure counts as its segment's.
// `options.progress` is told of every cell written. When `stop` is requested, segments and print files not
// yet started are dropped, running segments finish, running print files end at their next page without a
// file, and GenerationStopped is thrown.
void create_html_with_qrcodes(const std::filesystem::path& output, const TapeRange& request,
                              const std::filesystem::path& code_folder, const GenerationOptions& options = {},
                              std::stop_token stop = {});

}  // namespace tape::new_tape
