#include "repair_text.h"

#include <algorithm>

#include "file_system.h"
#include "number_text.h"

namespace tape::repair {

namespace {

std::string metres(std::int64_t column) { return column_edge_text(column); }

// Metres as typed, without a needless ".0": 60 -> "60", 12.35 -> "12.35".
std::string plain_metres(double value) {
  std::string text = shortest_text(value);
  if (text.ends_with(".0")) text.resize(text.size() - 2);
  return text;
}

// Where to cut before the column at `edge`: its metres and the two columns either side of the gap.
std::string cut_at(std::int64_t edge) {
  return metres(edge) + " m 处（" + metres(edge - 1) + " m 与 " + metres(edge) + " m 两列之间的空隙中间）";
}

// Consecutive columns joined into stretches: "第 8–9 列（0.16–0.20 m）、第 12 列（0.24–0.26 m）".
std::string stretches_text(const std::vector<std::int64_t>& columns) {
  std::string text;
  for (std::size_t i = 0; i < columns.size();) {
    std::size_t j = i;
    while (j + 1 < columns.size() && columns[j + 1] == columns[j] + 1) ++j;
    if (!text.empty()) text += "、";
    text += "第 " + std::to_string(columns[i]);
    if (j > i) text += "–" + std::to_string(columns[j]);
    text += " 列（" + metres(columns[i]) + "–" + metres(columns[j] + 1) + " m）";
    i = j + 1;
  }
  return text;
}

}  // namespace

std::string hint_text(const reading::TapeHint& hint) {
  switch (hint.kind) {
    case reading::TapeHint::Kind::new_tape:
      return "按新码带（码本 " + std::to_string(reading::NEW_TAPE_BOOK) + "）";
    case reading::TapeHint::Kind::parent_range:
      return "按母码带 " + plain_metres(hint.parent_start) + "–" + plain_metres(hint.parent_end) + " m";
    case reading::TapeHint::Kind::any:
      break;
  }
  return "未给出母码带：在所有码本中查找";
}

std::string tape_text(const reading::TapePlace& place, const reading::TapeHint& hint) {
  const std::string book = "码本 " + std::to_string(place.book_size);
  if (place.new_tape) return "新码带（" + book + "）";
  if (hint.kind == reading::TapeHint::Kind::parent_range) {
    return "旧码带（母码带 " + plain_metres(hint.parent_start) + "–" + plain_metres(hint.parent_end) +
           " m，" + book + "）";
  }
  return "旧码带（" + book + "，母码带终点在 " + fixed_text(place.parent_end_min, 2) + "–" +
         fixed_text(place.parent_end_max, 2) + " m 之间）";
}

std::string place_text(const reading::TapePlace& place, const reading::TapeHint& hint) {
  std::vector<std::int64_t> read;
  for (std::int64_t column = place.first_column; column <= place.last_column; ++column) {
    if (!std::binary_search(place.unread_columns.begin(), place.unread_columns.end(), column))
      read.push_back(column);
  }
  std::string text = "码带: " + tape_text(place, hint) + "\n";
  text += "读出的列: " + stretches_text(read) + "\n";
  text += "读不出的列: " +
          (place.unread_columns.empty() ? std::string("无") : stretches_text(place.unread_columns));
  return text;
}

std::string other_kind_text(const reading::TapePlace& place) {
  const std::string kind = place.new_tape ? "新码带" : "旧码带";
  const std::string program = place.new_tape ? "新码带生成器（Brindlex）" : "旧码带生成器（Brindlex_back）";
  return "照片上是" + tape_text(place, reading::TapeHint::any()) + "：" + kind + "的修复片请用" + program +
         "的“照片修复”制作";
}

std::string piece_text(const Piece& piece) {
  return "第 " + std::to_string(piece.first_column) + " 列至第 " + std::to_string(piece.end_column - 1) +
         " 列（" + metres(piece.first_column) + "–" + metres(piece.end_column) + " m，" +
         std::to_string(piece.end_column - piece.first_column) + " 列）";
}

std::string piece_line(const Piece& piece) { return "修复片: " + piece_text(piece); }

std::string cut_text(const Piece& piece, const reading::TapePlace& place, const reading::TapeHint& hint) {
  const TapeColumns tape = tape_columns(place, hint);
  const bool cut_before = piece.first_column > tape.first;
  const bool cut_after = piece.end_column < tape.end;
  const std::string columns = std::to_string(piece.end_column - piece.first_column);
  std::string text = "剪开原码带: ";
  if (cut_before && cut_after) {
    text += cut_at(piece.first_column) + "和 " + cut_at(piece.end_column) + "，取下其间的 " + columns + " 列";
  } else if (cut_before) {
    text += cut_at(piece.first_column) + "，取下此处到码带终点的 " + columns + " 列";
  } else if (cut_after) {
    text += cut_at(piece.end_column) + "，取下码带起点到此处的 " + columns + " 列";
  } else {
    text += "不用剪：修复片就是整条码带（" + columns + " 列）";
  }
  return text + "，换上修复片，切边对齐\n修复片的刻度标签与原码带这一段的相同（" +
         metres(piece.first_column) + "–" + metres(piece.end_column) + " m）";
}

std::string repair_result_text(const RepairResult& result) {
  return piece_line(result.piece) + "\n" + "读回校验: 打印文件 " + std::to_string(result.read_back.pages) +
         " 页上的 " + std::to_string(result.read_back.columns) + " 列全部读对\n" +
         "码带文件: " + path_text(result.document) + "\n" + "打印文件: " + path_text(result.print_file);
}

}  // namespace tape::repair
