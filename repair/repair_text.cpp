#include "repair_text.h"

#include <algorithm>

#include "file_system.h"
#include "number_text.h"

namespace tape::repair {

namespace {

// Labels a text names at most, then how many there are.
constexpr std::size_t MAX_LABELS_NAMED = 6;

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

std::string labels_text(const Survey& survey) {
  std::vector<std::int64_t> values;
  std::string note;
  for (const SurveyPhoto& photo : survey.photos) {
    if (!photo.place || !photo.read) continue;
    for (const reading::LabelRead& label : photo.read->labels) {
      if (label.confident) values.push_back(label.value_cm);
    }
    if (note.empty()) note = photo.read->labels_note;
  }
  if (values.empty()) return "照片上的刻度: 没有读出（" + note + "）";
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  std::string text = "照片上的刻度: ";
  for (std::size_t i = 0; i < values.size() && i < MAX_LABELS_NAMED; ++i) {
    text += (i > 0 ? "、" : "") + std::to_string(values[i]) + " cm";
  }
  if (values.size() > MAX_LABELS_NAMED) text += " 等 " + std::to_string(values.size()) + " 个";
  text += "，与码的位置一致";
  if (survey.place.settled_by_labels) text += "；只凭码还符合别处，由刻度定下";
  return text;
}

std::string set_aside_text(const SurveyPhoto& photo) {
  std::string why;
  try {
    std::rethrow_exception(photo.failure);
  } catch (const std::exception& e) {
    why = e.what();
  } catch (...) {
    why = "照片 " + path_text(photo.path);
  }
  return "未用的照片: " + why;
}

std::string survey_text(const Survey& survey) {
  std::string text = place_text(survey.place) + "\n" + labels_text(survey);
  for (const SurveyPhoto& photo : survey.photos) {
    if (!photo.place && photo.failure) text += "\n" + set_aside_text(photo);
  }
  return text;
}

std::string margin_rule_text(std::string_view given) {
  return "修复片两侧多留的列数必须是 0 到 " + std::to_string(MAX_MARGIN_COLUMNS) + " 之间的整数，而不是 '" +
         std::string(given) + "'";
}

std::string piece_outside_tape_text(std::int64_t first_column, std::int64_t end_column) {
  return "修复片必须在码带 " + metres(first_column) + "~" + metres(end_column) + " m 范围内";
}

std::string uncovered_text(const std::vector<std::int64_t>& columns) {
  return "修复片没有盖住读不出的列 " + stretches_text(columns) + "：修复片必须盖住所有读不出的列";
}

std::string nothing_to_repair_text(const reading::TapePlace& place) {
  return "照片上第 " + std::to_string(place.first_column) + " 列到第 " + std::to_string(place.last_column) +
         " 列都读出来了，没有要修复的列；请拍下损坏处，两侧各带至少两列完好的码";
}

std::string long_piece_question(const Piece& piece, const reading::TapePlace& place) {
  return "修复片" + piece_text(piece) + "在损坏处（" + stretches_text(place.unread_columns) + "）之外多出 " +
         std::to_string(columns_beyond_damage(piece, place)) + " 列，比需要的长得多。仍要生成这个修复片吗？";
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
