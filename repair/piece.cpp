#include "piece.h"

#include <algorithm>
#include <cmath>

#include "failures.h"
#include "metres_parsing.h"
#include "number_text.h"
#include "reading_refused.h"
#include "tape_arithmetic.h"

namespace tape::repair {

namespace {

std::int64_t nearest_edge(double metres) {
  return static_cast<std::int64_t>(std::llround(metres * m2cm / COLUMN_CM));
}

}  // namespace

LaidTape laid_tape(const reading::TapePlace& place, const TapeHint& hint) {
  LaidTape laid;
  laid.family = place.families.front();
  laid.tape =
      hint.tape && hint.named == laid.family ? *hint.tape : laid.family->default_tape(place.book_size);
  laid.first_column = column_index(laid.tape.start);
  laid.end_column = laid.family->book_of(laid.tape).column_limit;
  return laid;
}

Piece propose_piece(const reading::TapePlace& place, const TapeHint& hint, std::int64_t margin) {
  if (margin < 0) throw InvalidInput("修复片两侧的列数不能为负: " + std::to_string(margin));
  if (place.unread_columns.empty()) {
    throw reading::ReadingRefused("照片上第 " + std::to_string(place.first_column) + " 列到第 " +
                                  std::to_string(place.last_column) +
                                  " 列都读出来了，没有要修复的列；请拍下损坏处，两侧各带至少两列完好的码");
  }
  const LaidTape laid = laid_tape(place, hint);
  const auto [lowest, highest] =
      std::minmax_element(place.unread_columns.begin(), place.unread_columns.end());
  return Piece{std::max(laid.first_column, *lowest - margin),
               std::min(laid.end_column, *highest + margin + 1)};
}

Piece piece_between(std::string_view start_text, std::string_view end_text, const reading::TapePlace& place,
                    const TapeHint& hint) {
  const double start = parse_metres(start_text);
  const double end = parse_metres(end_text);
  if (!std::isfinite(start) || !std::isfinite(end)) throw InvalidInput("修复片的起点和终点必须是有限的数字");
  const Piece piece{nearest_edge(start), nearest_edge(end)};
  if (piece.end_column <= piece.first_column)
    throw InvalidInput("修复片的终点必须在起点之后至少一列（2 cm）");
  const LaidTape laid = laid_tape(place, hint);
  if (piece.first_column < laid.first_column || piece.end_column > laid.end_column) {
    throw InvalidInput("修复片必须在码带 " + column_edge_text(laid.first_column) + "~" +
                       column_edge_text(laid.end_column) + " m 范围内");
  }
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
  const PieceRequest request{piece.first_column, piece.end_column, column_edge_metres(piece.first_column),
                             column_edge_metres(piece.end_column)};
  return laid.family->piece(laid.tape, request, output_folder, code_folder);
}

}  // namespace tape::repair
