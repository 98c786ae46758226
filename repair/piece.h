// The replacement piece for the damage photos found: whole columns from a margin before the first unread
// column to a margin after the last, made as the laid tape's own kind (for an old tape a sub-tape of its
// parent, for a new tape a new-tape document) so that its codes and labels are the laid tape's at those
// columns. Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "piece_margin.h"
#include "tape_family.h"
#include "tape_location.h"

namespace tape::repair {

// Columns [first_column, end_column) of the laid tape.
struct Piece {
  std::int64_t first_column = 0;
  std::int64_t end_column = 0;
  friend bool operator==(const Piece&, const Piece&) = default;
};

// The tape the damage lies on, as pieces are cut from it: its kind (the place's first), the whole tape (the
// one the hint names, or the kind's longest tape of the place's book from 0 m), the columns a piece may span,
// and its scale: where its ticks stand (one every TICK_CM from tick_cm) and how far its labels run ahead of
// their ticks' centimetres. The scale is the one the photos' labels show, or where none was read, the one
// the kind gives the whole tape from its start.
struct LaidTape {
  std::shared_ptr<const TapeFamily> family;
  WholeTape tape;
  std::int64_t first_column = 0;
  std::int64_t end_column = 0;
  std::int64_t tick_cm = 0;
  std::int64_t lead_cm = 0;
};
[[nodiscard]] LaidTape laid_tape(const reading::TapePlace& place, const TapeHint& hint);

// The margin as typed ("2"): a whole number of columns from 0 to MAX_MARGIN_COLUMNS. Throws InvalidInput
// stating the rule otherwise.
[[nodiscard]] std::int64_t parse_margin(std::string_view text);

// The one check every piece passes before it is made, whoever asks for it: every unread column of `place`
// lies inside `piece`. Throws InvalidInput naming the columns left out otherwise.
void check_covers(const Piece& piece, const reading::TapePlace& place);

// Columns `piece` reaches beyond the damage of `place`, on the side where it reaches further.
[[nodiscard]] std::int64_t columns_beyond_damage(const Piece& piece, const reading::TapePlace& place);

// `piece` with its ends moved outward, each to the nearest column edge where a tick of the laid tape stands
// (every 10 cm), so that the piece's ticks and labels fall where the laid tape's do, across both joins;
// within the laid tape's columns.
[[nodiscard]] Piece in_phase(const Piece& piece, const LaidTape& laid);

// The unread columns of `place` and `margin` whole columns each side, in phase with the laid tape (in_phase)
// and within its columns. Throws
// reading::ReadingRefused when no column was left unread (nothing to repair, or the damage lies outside the
// photos) and InvalidInput for a margin outside 0 to MAX_MARGIN_COLUMNS.
[[nodiscard]] Piece propose_piece(const reading::TapePlace& place, const TapeHint& hint,
                                  std::int64_t margin = DEFAULT_MARGIN_COLUMNS);

// The piece from a start and an end the user typed in metres, each moved to the nearest column edge (a column
// edge lies every 2 cm), then in phase with the laid tape (in_phase). Throws InvalidInput when the texts are
// not metres, when the piece holds no column, when it leaves the tape's columns, or when it leaves an unread
// column out (check_covers).
[[nodiscard]] Piece piece_between(std::string_view start_text, std::string_view end_text,
                                  const reading::TapePlace& place, const TapeHint& hint);

// The metres of the edge before `column` as the arithmetic needs them: the least double whose column is
// `column` and whose label is the edge's centimetre (2 column). Metres typed with two decimals do not always
// give both: 0.58 m lies in column 28, since 0.58 x 100 is 57.99999999999999.
[[nodiscard]] double column_edge_metres(std::int64_t column);

// The edge in metres as the user reads it on the tape's labels: "0.58".
[[nodiscard]] std::string column_edge_text(std::int64_t column);

// What makes the piece, once check_covers passes: the laid tape's kind cuts it from the laid tape
// ("0.0_20.0_sub_5.0_5.12.html", "4700.08_4700.3.html") into `output_folder`, with pages from `code_folder`.
[[nodiscard]] PieceMaking piece_job(const Piece& piece, const reading::TapePlace& place, const TapeHint& hint,
                                    const std::filesystem::path& output_folder,
                                    const std::filesystem::path& code_folder);

}  // namespace tape::repair
