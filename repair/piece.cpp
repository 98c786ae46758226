/*
 * Turns the unread columns of a located run, or two typed metre values, into the half-open range
 * of columns a replacement piece spans, and that range into a job for the tape's kind.
 * propose_piece and piece_between both derive the tape with laid_tape, then widen their range with
 * in_phase. piece_job derives the tape again, so it needs the same place and hint as the step
 * before. Ranges are kept in whole columns; metres come in only at the ends, where a double may
 * need nudging to land in the intended column.
 */
#include "piece.h"

#include <algorithm>
#include <cmath>

#include "failures.h"
#include "metres_parsing.h"
#include "number_text.h"
#include "reading_refused.h"
#include "repair_text.h"
#include "tape_arithmetic.h"

namespace tape::repair {

namespace {

// The column edge nearest `metres`, which must lie within [first, end] columns of the tape: anything else
// is refused before any conversion, so that no value overflows.
std::int64_t nearest_edge(double metres, const LaidTape& laid) {
  const double columns = metres * m2cm / COLUMN_CM;
  // Written as a negated "inside" test so that NaN, which fails both comparisons, is refused too.
  // Exactly half a column out still passes and may round outward (end + 0.5 gives end + 1), so
  // piece_between checks the range again.
  if (!(columns >= static_cast<double>(laid.first_column) - 0.5 &&
        columns <= static_cast<double>(laid.end_column) + 0.5)) {
    throw InvalidInput(piece_outside_tape_text(laid.first_column, laid.end_column));
  }
  return static_cast<std::int64_t>(std::llround(columns));
}

// The least metres in `column` from which `family` labels a document's first tick `label_cm`; where no such
// start exists (a label more than the rule's lead ahead), the column's edge, labelled as the rule labels it.
double start_labelled(const TapeFamily& family, std::int64_t column, std::int64_t label_cm) {
  double metres = column_start_metres(column);
  const double next_column = column_start_metres(column + 1);
  // Labels grow with the start within a column; the doubles between one centimetre and the next are few.
  for (double candidate : {metres, static_cast<double>(label_cm) / m2cm}) {
    // Division and multiplication by 100 can leave a start just below the centimetre meant, so a
    // few doubles above each candidate are tried, never reaching the next column.
    for (int step = 0; step < 8 && candidate < next_column; ++step) {
      if (family.scale_origin(candidate) == ScaleOrigin{column, label_cm}) return candidate;
      candidate = std::nextafter(candidate, INFINITY);
    }
  }
  return column_edge_metres(column);
}

}  // namespace

std::int64_t parse_margin(std::string_view text) {
  std::int64_t margin = 0;
  // Three characters at most keep the sum below small; signs, spaces and decimals fail the digit
  // test, while "02" passes as 2.
  const bool digits = !text.empty() && text.size() <= 3 &&
                      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digits) {
    for (const char c : text) margin = 10 * margin + (c - '0');
  }
  if (!digits || margin > MAX_MARGIN_COLUMNS) throw InvalidInput(margin_rule_text(text));
  return margin;
}

void check_covers(const Piece& piece, const reading::TapePlace& place) {
  std::vector<std::int64_t> left_out;
  for (const std::int64_t column : place.unread_columns) {
    if (column < piece.first_column || column >= piece.end_column) left_out.push_back(column);
  }
  if (!left_out.empty()) throw InvalidInput(uncovered_text(left_out));
}

// With columns 13 to 15 unread, a piece [10, 20) reaches 3 columns before and 4 after, giving 4.
// With nothing unread the whole piece counts.
std::int64_t columns_beyond_damage(const Piece& piece, const reading::TapePlace& place) {
  if (place.unread_columns.empty()) return piece.end_column - piece.first_column;
  const auto [lowest, highest] =
      std::minmax_element(place.unread_columns.begin(), place.unread_columns.end());
  return std::max(*lowest - piece.first_column, piece.end_column - 1 - *highest);
}

// Needs at least one family in the place. The hint's range is used only when its kind is that
// first family.
LaidTape laid_tape(const reading::TapePlace& place, const TapeHint& hint) {
  LaidTape laid;
  laid.family = place.families.front();
  laid.tape =
      hint.tape && hint.named == laid.family ? *hint.tape : laid.family->default_tape(place.book_size);
  laid.first_column = column_index(laid.tape.start);
  laid.end_column = laid.family->book_of(laid.tape).column_limit;
  if (place.labels.empty()) {
    const ScaleOrigin origin = laid.family->scale_origin(laid.tape.start);
    laid.tick_cm = COLUMN_CM * origin.column;
    laid.lead_cm = origin.label_cm - laid.tick_cm;
  } else {
    // The labels of a place all agree; the scale is the one they stand on.
    const reading::ScaleLabel& label = place.labels.front();
    // A label's tick counts from first_column: column 100, tick 40 mm and value 205 give tick_cm
    // 204 and lead_cm 1.
    laid.tick_cm = COLUMN_CM * place.first_column + label.tick_mm / MM_PER_CM;
    laid.lead_cm = label.value_cm - laid.tick_cm;
  }
  return laid;
}

Piece in_phase(const Piece& piece, const LaidTape& laid) {
  const auto on_tick = [&](std::int64_t column) {
    // Edges before tick_cm work too, as a negative multiple also leaves remainder 0. With tick_cm
    // 204, [105, 109) widens to [102, 112); an end that meets the tape's own end stops there, tick
    // or not.
    return (COLUMN_CM * column - laid.tick_cm) % TICK_CM == 0;
  };
  Piece phased = piece;
  while (!on_tick(phased.first_column) && phased.first_column > laid.first_column) --phased.first_column;
  while (!on_tick(phased.end_column) && phased.end_column < laid.end_column) ++phased.end_column;
  return phased;
}

Piece propose_piece(const reading::TapePlace& place, const TapeHint& hint, std::int64_t margin) {
  if (margin < 0 || margin > MAX_MARGIN_COLUMNS) throw InvalidInput(margin_rule_text(std::to_string(margin)));
  if (place.unread_columns.empty()) throw reading::ReadingRefused(nothing_to_repair_text(place));
  const LaidTape laid = laid_tape(place, hint);
  const auto [lowest, highest] =
      std::minmax_element(place.unread_columns.begin(), place.unread_columns.end());
  // The + 1 makes the last unread column's end exclusive: 105 to 107 unread with margin 2 gives
  // [103, 110) before phasing.
  return in_phase(
      Piece{std::max(laid.first_column, *lowest - margin), std::min(laid.end_column, *highest + margin + 1)},
      laid);
}

Piece piece_between(std::string_view start_text, std::string_view end_text, const reading::TapePlace& place,
                    const TapeHint& hint) {
  const double start = parse_metres(start_text);
  const double end = parse_metres(end_text);
  if (!std::isfinite(start) || !std::isfinite(end)) throw InvalidInput(PIECE_NOT_FINITE_TEXT);
  const LaidTape laid = laid_tape(place, hint);
  const Piece typed{nearest_edge(start, laid), nearest_edge(end, laid)};
  // Two different texts can round to one edge, as 0.58 and 0.585 do.
  if (typed.end_column <= typed.first_column) throw InvalidInput(PIECE_WITHOUT_COLUMN_TEXT);
  if (typed.first_column < laid.first_column || typed.end_column > laid.end_column) {
    throw InvalidInput(piece_outside_tape_text(laid.first_column, laid.end_column));
  }
  const Piece piece = in_phase(typed, laid);
  // Checked after phasing, so columns gained by widening count as covered.
  check_covers(piece, place);
  return piece;
}

double column_edge_metres(std::int64_t column) {
  double metres = column_start_metres(column);
  while (column_index(metres) < column || label_base(metres) < COLUMN_CM * column) {
    metres = std::nextafter(metres, INFINITY);
  }
  return metres;
}

std::string column_edge_text(std::int64_t column) { return fixed_text(column_start_metres(column), 2); }

PieceMaking piece_job(const Piece& piece, const reading::TapePlace& place, const TapeHint& hint,
                      const std::filesystem::path& output_folder, const std::filesystem::path& code_folder) {
  const LaidTape laid = laid_tape(place, hint);
  const std::int64_t edge_cm = COLUMN_CM * piece.first_column;
  // Only the start carries the label lead; the end is a plain column edge.
  const PieceRequest request{piece.first_column, piece.end_column,
                             start_labelled(*laid.family, piece.first_column, edge_cm + laid.lead_cm),
                             column_edge_metres(piece.end_column)};
  return laid.family->piece(laid.tape, request, output_folder, code_folder);
}

}  // namespace tape::repair
