#include "piece.h"

#include <algorithm>
#include <cmath>

#include "failures.h"
#include "metres_parsing.h"
#include "new_tape_entry.h"
#include "number_text.h"
#include "old_tape_entry.h"
#include "reading_refused.h"
#include "tape_arithmetic.h"
#include "tape_range.h"

namespace tape::repair {

namespace {

// The nominal metres of a column edge: 2 cm a column.
double nominal_metres(std::int64_t column) { return static_cast<double>(COLUMN_CM * column) / m2cm; }

std::int64_t nearest_edge(double metres) {
  return static_cast<std::int64_t>(std::llround(metres * m2cm / COLUMN_CM));
}

struct Parent {
  double start;
  double end;
};

Parent parent_of(const reading::TapePlace& place, const reading::TapeHint& hint) {
  if (hint.kind == reading::TapeHint::Kind::parent_range) return {hint.parent_start, hint.parent_end};
  return {0, place.parent_end_max};
}

}  // namespace

TapeColumns tape_columns(const reading::TapePlace& place, const reading::TapeHint& hint) {
  if (place.new_tape) return {0, column_index(new_tape::MAX_END_METRES)};
  const Parent parent = parent_of(place, hint);
  return {column_index(parent.start), std::min(column_index(parent.end), row_length(place.book_size))};
}

Piece propose_piece(const reading::TapePlace& place, const reading::TapeHint& hint, std::int64_t margin) {
  if (margin < 0) throw InvalidInput("修复片两侧的列数不能为负: " + std::to_string(margin));
  if (place.unread_columns.empty()) {
    throw reading::ReadingRefused("照片上第 " + std::to_string(place.first_column) + " 列到第 " +
                                  std::to_string(place.last_column) +
                                  " 列都读出来了，没有要修复的列；请拍下损坏处，两侧各带至少两列完好的码");
  }
  const TapeColumns tape = tape_columns(place, hint);
  const auto [lowest, highest] =
      std::minmax_element(place.unread_columns.begin(), place.unread_columns.end());
  return Piece{std::max(tape.first, *lowest - margin), std::min(tape.end, *highest + margin + 1)};
}

Piece piece_between(std::string_view start_text, std::string_view end_text, const reading::TapePlace& place,
                    const reading::TapeHint& hint) {
  const double start = parse_metres(start_text);
  const double end = parse_metres(end_text);
  if (!std::isfinite(start) || !std::isfinite(end)) throw InvalidInput("修复片的起点和终点必须是有限的数字");
  const Piece piece{nearest_edge(start), nearest_edge(end)};
  if (piece.end_column <= piece.first_column)
    throw InvalidInput("修复片的终点必须在起点之后至少一列（2 cm）");
  const TapeColumns tape = tape_columns(place, hint);
  if (piece.first_column < tape.first || piece.end_column > tape.end) {
    throw InvalidInput("修复片必须在码带 " + column_edge_text(tape.first) + "~" + column_edge_text(tape.end) +
                       " m 范围内");
  }
  return piece;
}

double column_edge_metres(std::int64_t column) {
  double metres = nominal_metres(column);
  while (column_index(metres) < column || label_base(metres) < COLUMN_CM * column) {
    metres = std::nextafter(metres, INFINITY);
  }
  return metres;
}

std::string column_edge_text(std::int64_t column) { return fixed_text(nominal_metres(column), 2); }

PieceJob piece_job(const Piece& piece, const reading::TapePlace& place, const reading::TapeHint& hint,
                   const std::filesystem::path& output_folder, const std::filesystem::path& code_folder) {
  const double start = column_edge_metres(piece.first_column);
  const double end = column_edge_metres(piece.end_column);
  // Named by the edges as the labels read them, the request by the edges as the arithmetic needs them.
  const double named_start = nominal_metres(piece.first_column);
  const double named_end = nominal_metres(piece.end_column);
  PieceJob made;
  std::string file_name;
  TapeRange request{start, end, end};
  if (place.new_tape) {
    made.kind = std::make_shared<const new_tape::NewTape>();
    file_name = tape_file_name(named_start, named_end);
  } else {
    const Parent parent = parent_of(place, hint);
    made.kind = std::make_shared<const old_tape::SubTape>(parent.start, parent.end);
    request.book_end = parent.end;
    file_name = old_tape::sub_file_name(parent.start, parent.end, named_start, named_end);
  }
  made.job = GenerationJob{request, output_file_path(output_folder, file_name), output_folder, code_folder};
  return made;
}

}  // namespace tape::repair
