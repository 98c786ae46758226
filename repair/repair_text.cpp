/*
 * Turns the results and failures of a photo repair into the Chinese sentences a person reads; the
 * functions return strings and leave printing or throwing to their callers. Larger texts are built
 * from smaller ones: survey_text joins the place, the labels and the photos left out, and
 * place_text in turn rests on tape_text and stretches_text. Column indices become metres through
 * column_edge_text, so a stretch and a cut at the same edge show the same figure. Lists of columns
 * are expected in ascending order, because neighbours are joined and looked up on that basis.
 */
#include "repair_text.h"

#include <algorithm>

#include "file_system.h"
#include "number_text.h"

namespace tape::repair {

namespace {

// Labels a text names at most, then how many there are.
constexpr std::size_t MAX_LABELS_NAMED = 6;

// This is the edge before the column, so the far end of a stretch or piece has to be asked for as
// the column after its last one.
std::string metres(std::int64_t column) { return column_edge_text(column); }

// Metres as typed, without a needless ".0": 60 -> "60", 12.35 -> "12.35".
std::string plain_metres(double value) {
  std::string text = shortest_text(value);
  if (text.ends_with(".0")) text.resize(text.size() - 2);
  return text;
}

// Where to cut before the column at `edge`: its metres and the two columns either side of the gap.
std::string cut_at(std::int64_t edge) {
  // Both figures in the brackets are column starts: for edge 9 the cut is at 0.18 m, between the
  // columns that begin at 0.16 m and 0.18 m. A column must exist on either side of the edge, which
  // cut_text ensures by calling this only for edges strictly inside the tape.
  return metres(edge) + " m 处（" + metres(edge - 1) + " m 与 " + metres(edge) + " m 两列之间的空隙中间）";
}

// "（码本 700）" for a kind of one book, nothing otherwise.
std::string only_book_text(const TapeFamily& family) {
  // A kind with several books gets no note, since the hint alone does not say which of them is
  // meant.
  const std::vector<FamilyBook> books = family.books();
  return books.size() == 1 ? "（码本 " + std::to_string(books.front().size) + "）" : std::string();
}

// Consecutive columns joined into stretches: "第 8–9 列（0.16–0.20 m）、第 12 列（0.24–0.26 m）".
std::string stretches_text(const std::vector<std::int64_t>& columns) {
  std::string text;
  for (std::size_t i = 0; i < columns.size();) {
    // j runs to the last column of the stretch that starts at i. For {8, 9, 12} it stops at index
    // 1, because 12 is not 9 + 1, and the next round starts at index 2. An unsorted list would
    // fall apart into needless stretches; an empty one gives an empty text.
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

std::string hint_text(const TapeHint& hint) {
  // This test comes first because the range branch below reads the kind's name through hint.named.
  if (!hint.named) return "未给出母码带：在所有码本中查找";
  if (hint.tape) {
    return "按" + std::string(hint.named->range_name()) + " " + plain_metres(hint.tape->start) + "–" +
           plain_metres(hint.tape->end) + " m";
  }
  return "按" + std::string(hint.named->name()) + only_book_text(*hint.named);
}

std::string tape_text(const reading::TapePlace& place, const TapeHint& hint) {
  std::string text;
  for (const auto& family : place.families) {
    if (!text.empty()) text += "，或";
    // Only the kind the user named together with a whole tape can quote the typed range. Any other
    // kind of the place falls through to the span in which tapes of this book end, which is left
    // out when book_ends gives none.
    if (hint.tape && hint.named == family) {
      text += std::string(family->name()) + "（" + std::string(family->range_name()) + " " +
              plain_metres(hint.tape->start) + "–" + plain_metres(hint.tape->end) + " m，码本 " +
              std::to_string(place.book_size) + "）";
      continue;
    }
    text += std::string(family->name()) + "（码本 " + std::to_string(place.book_size);
    if (const std::optional<EndRange> ends = family->book_ends(place.book_size)) {
      text += "，" + std::string(family->range_name()) + "终点在 " + fixed_text(ends->min, 2) + "–" +
              fixed_text(ends->max, 2) + " m 之间";
    }
    text += "）";
  }
  return text;
}

// Needs a place with at least one kind. Where several fit, the text lists them all but sends the
// user to the program of the first.
std::string other_kind_text(const reading::TapePlace& place) {
  const TapeFamily& family = *place.families.front();
  return "照片上是" + tape_text(place, TapeHint::any(place.families)) + "：" + std::string(family.name()) +
         "的修复片请用" + std::string(family.program_name()) + "的“照片修复”制作";
}

std::string place_text(const reading::TapePlace& place, const TapeHint& hint) {
  std::vector<std::int64_t> read;
  for (std::int64_t column = place.first_column; column <= place.last_column; ++column) {
    // The columns read are whatever remains between first and last once the unread ones are taken
    // out: 5 to 9 with 7 unread gives 5–6 and 8–9. The binary search relies on unread_columns
    // being sorted.
    if (!std::binary_search(place.unread_columns.begin(), place.unread_columns.end(), column))
      read.push_back(column);
  }
  std::string text = "码带: " + tape_text(place, hint) + "\n";
  text += "读出的列: " + stretches_text(read) + "\n";
  text += "读不出的列: " +
          (place.unread_columns.empty() ? std::string("无") : stretches_text(place.unread_columns));
  // Foreign columns are also among the unread ones, so they appear in both lines; this one adds
  // why they count as damage.
  if (!place.foreign_columns.empty()) text += "\n" + foreign_columns_text(place.foreign_columns);
  return text;
}

std::string foreign_columns_text(const std::vector<std::int64_t>& columns) {
  return stretches_text(columns) + "的码不属于这条码带（贴错的修复片？）";
}

std::string label_set_aside_text(std::int64_t value_cm) {
  return "刻度 " + std::to_string(value_cm) + " 与其余刻度不符，未采用";
}

std::string labels_text(const Survey& survey) {
  // The labels that witnessed: those of the photos placed, less those set aside.
  std::vector<std::int64_t> values;
  std::string note;
  for (const reading::ScaleLabel& label : survey.place.labels) values.push_back(label.value_cm);
  for (const SurveyPhoto& photo : survey.photos) {
    // The first non-empty note of a placed photo is kept, and it is shown only when no label
    // witnessed.
    if (photo.place && photo.read && note.empty()) note = photo.read->labels_note;
  }
  if (values.empty()) return "照片上的刻度: 没有读出（" + note + "）";
  // Overlapping photos can give the same value more than once, and unique drops only adjacent
  // repeats, so the sort must come first.
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  std::string text = "照片上的刻度: ";
  for (std::size_t i = 0; i < values.size() && i < MAX_LABELS_NAMED; ++i) {
    text += (i > 0 ? "、" : "") + std::to_string(values[i]) + " cm";
  }
  // The count is of all distinct values, not of those left over: with 8 values, six are named and
  // the text ends in 8.
  if (values.size() > MAX_LABELS_NAMED) text += " 等 " + std::to_string(values.size()) + " 个";
  text += "，与码的位置一致";
  if (survey.place.settled_by_labels) text += "；只凭码还符合别处，由刻度定下";
  for (const reading::ScaleLabel& label : survey.place.labels_set_aside) {
    text += "；" + label_set_aside_text(label.value_cm);
  }
  return text;
}

std::string set_aside_text(const SurveyPhoto& photo) {
  std::string why;
  try {
    // Rethrowing is how the message is got out of the stored exception. The pointer must not be
    // null, which survey_text checks before calling.
    std::rethrow_exception(photo.failure);
  } catch (const std::exception& e) {
    why = e.what();
  } catch (...) {
    why = "照片 " + path_text(photo.path);
  }
  return "未用的照片: " + why;
}

std::string survey_text(const Survey& survey, const TapeHint& hint) {
  std::string text = place_text(survey.place, hint) + "\n" + labels_text(survey);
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
  // The number is the excess on the longer side alone, not the sum of both sides.
  return "修复片" + piece_text(piece) + "在损坏处（" + stretches_text(place.unread_columns) + "）之外多出 " +
         std::to_string(columns_beyond_damage(piece, place)) + " 列，比需要的长得多。仍要生成这个修复片吗？";
}

std::string piece_text(const Piece& piece) {
  // end_column is exclusive, so the last column named is one less, while the metres run to the
  // edge at end_column itself: columns 5 to 15 exclusive read as 5 to 14, 0.10–0.30 m, 10 columns.
  return "第 " + std::to_string(piece.first_column) + " 列至第 " + std::to_string(piece.end_column - 1) +
         " 列（" + metres(piece.first_column) + "–" + metres(piece.end_column) + " m，" +
         std::to_string(piece.end_column - piece.first_column) + " 列）";
}

std::string piece_line(const Piece& piece) { return "修复片: " + piece_text(piece); }

std::string cut_text(const Piece& piece, const reading::TapePlace& place, const TapeHint& hint) {
  const LaidTape tape = laid_tape(place, hint);
  // An end of the piece that coincides with an end of the laid tape needs no cut, hence the strict
  // comparisons and the four cases below.
  const bool cut_before = piece.first_column > tape.first_column;
  const bool cut_after = piece.end_column < tape.end_column;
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

// The claim that every column read right holds because read_back_print_file throws at the first
// cell that does not, so make_piece returns a result only after a full match.
std::string repair_result_text(const RepairResult& result) {
  return piece_line(result.piece) + "\n" + "读回校验: 打印文件 " + std::to_string(result.read_back.pages) +
         " 页上的 " + std::to_string(result.read_back.columns) + " 列全部读对\n" +
         "码带文件: " + path_text(result.document) + "\n" + "打印文件: " + path_text(result.print_file);
}

std::string placed_tape_text(const reading::TapePlace& place) {
  std::string kinds;
  for (const auto& family : place.families) {
    if (!kinds.empty()) kinds += "或";
    kinds += family->name();
  }
  return "码本 " + std::to_string(place.book_size) + " 的" + kinds;
}

std::string not_one_tape_text(const reading::TapePlace& one, const reading::TapePlace& other) {
  return "照片不是同一条码带: 一张在" + placed_tape_text(one) + "上，另一张在" + placed_tape_text(other) +
         "上";
}

std::string not_one_stretch_text(std::int64_t reach, std::int64_t next_first) {
  return "照片拍的不是同一段码带: 第 " + std::to_string(reach) + " 列与第 " + std::to_string(next_first) +
         " 列之间没有照片拍到，请拍下同一处损坏";
}

std::string photo_failure_text(const std::string& path, const std::string& why) {
  return "照片 " + path + ": " + why;
}

std::string cannot_render_page_text(const std::string& pdf, std::int64_t page) {
  return "无法绘制打印文件 " + pdf + " 的第 " + std::to_string(page) + " 页";
}

std::string cannot_read_page_text(const std::string& pdf, std::int64_t page) {
  return "无法读取打印文件 " + pdf + " 的第 " + std::to_string(page) + " 页";
}

std::string cannot_read_print_file_text(const std::string& pdf) { return "无法读取打印文件 " + pdf; }

std::string page_count_text(const std::string& pdf, std::int64_t pages, std::int64_t expected) {
  return "打印文件 " + pdf + " 有 " + std::to_string(pages) + " 页，应有 " + std::to_string(expected) + " 页";
}

std::string misread_cell_text(const std::string& pdf, std::int64_t column, int row, std::int32_t expected,
                              std::int32_t found) {
  // Row 0 is the top marker. A negative found means no marker was detected near the cell's place,
  // which is worded differently from a marker read as another code.
  return "打印文件 " + pdf + " 读回时第 " + std::to_string(column) + " 列" + (row == 0 ? "上" : "下") +
         "格应为码 " + std::to_string(expected) +
         (found < 0 ? "，却读不出" : "，却读成码 " + std::to_string(found));
}

}  // namespace tape::repair
