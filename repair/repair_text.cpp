#include "repair_text.h"

#include "file_system.h"
#include "number_text.h"

namespace tape::repair {

namespace {

std::string metres(std::int64_t column) { return column_edge_text(column); }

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

std::string tape_text(const reading::TapePlace& place) {
  std::string text;
  for (const auto& family : place.families) {
    if (!text.empty()) text += "，或";
    text += std::string(family->name()) + "（码本 " + std::to_string(place.book_size);
    if (const std::optional<EndRange> ends = family->book_ends(place.book_size)) {
      text += "，" + std::string(family->range_name()) + "终点 " + fixed_text(ends->min, 2) + "–" +
              fixed_text(ends->max, 2) + " m";
    }
    text += "）";
  }
  return text;
}

std::string place_text(const reading::TapePlace& place) {
  std::string text = "码带: " + tape_text(place) + "\n";
  text += "读出的列: 第 " + std::to_string(place.first_column) + " 列（" + metres(place.first_column) +
          " m）至第 " + std::to_string(place.last_column) + " 列（" + metres(place.last_column) + " m）\n";
  text += "读不出的列: " +
          (place.unread_columns.empty() ? std::string("无") : stretches_text(place.unread_columns));
  return text;
}

std::string piece_text(const Piece& piece) {
  return "第 " + std::to_string(piece.first_column) + " 列至第 " + std::to_string(piece.end_column - 1) +
         " 列（" + metres(piece.first_column) + "–" + metres(piece.end_column) + " m，" +
         std::to_string(piece.end_column - piece.first_column) + " 列）";
}

std::string piece_line(const Piece& piece) { return "修复片: " + piece_text(piece); }

std::string repair_result_text(const RepairResult& result) {
  return piece_line(result.piece) + "\n" + "读回校验: 打印文件 " + std::to_string(result.read_back.pages) +
         " 页上的 " + std::to_string(result.read_back.columns) + " 列全部读对\n" +
         "码带文件: " + path_text(result.document) + "\n" + "打印文件: " + path_text(result.print_file);
}

}  // namespace tape::repair
