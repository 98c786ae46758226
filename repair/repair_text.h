// What a repair says to the user, the same in the windows and in tapegen: where photos lie, the damage, the
// proposed piece, and the piece made and read back. Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "photo_repair.h"
#include "survey.h"

namespace tape::repair {

// "新码带（码本 700）" or "旧码带（码本 83，母码带终点 66.44–68.07 m）"; a place several kinds make names
// each: "新码带（码本 700），或旧码带（码本 700，母码带终点 4879.04–4893.01 m）".
[[nodiscard]] std::string tape_text(const reading::TapePlace& place);

// The tape, the columns read from the first to the last with their metres, and the columns none could read:
//   码带: 新码带（码本 700）
//   读出的列: 第 235004 列（4700.08 m）至第 235015 列（4700.30 m）
//   读不出的列: 第 235008–235009 列（4700.16–4700.20 m）
[[nodiscard]] std::string place_text(const reading::TapePlace& place);

// What the second witness said, the labels of the photos placed:
//   照片上的刻度: 5385 cm、5390 cm，与码的位置一致
//   照片上的刻度: 5385 cm、5390 cm，与码的位置一致；只凭码还符合别处，由刻度定下
//   照片上的刻度: 没有读出（照片中的刻度数字太小（每毫米 2.4 个像素），读不出：只凭码定位）
[[nodiscard]] std::string labels_text(const Survey& survey);

// A photo set aside, and why: "未用的照片: 照片 a.jpg: 照片中没有找到码带上的码：…".
[[nodiscard]] std::string set_aside_text(const SurveyPhoto& photo);

// place_text of the survey's place, labels_text, and a line for each photo set aside.
[[nodiscard]] std::string survey_text(const Survey& survey);

// The piece's rules, as refusals state them.
inline constexpr char PIECE_NOT_FINITE_TEXT[] = "修复片的起点和终点必须是有限的数字";
inline constexpr char PIECE_WITHOUT_COLUMN_TEXT[] = "修复片的终点必须在起点之后至少一列（2 cm）";
// "修复片两侧多留的列数必须是 0 到 50 之间的整数，而不是 '99999'"
[[nodiscard]] std::string margin_rule_text(std::string_view given);
// "修复片必须在码带 0.00~4800.00 m 范围内"
[[nodiscard]] std::string piece_outside_tape_text(std::int64_t first_column, std::int64_t end_column);
// "修复片没有盖住读不出的列 第 781 列（15.62–15.64 m）：修复片必须盖住所有读不出的列"
[[nodiscard]] std::string uncovered_text(const std::vector<std::int64_t>& columns);
// "照片上第 100004 列到第 100017 列都读出来了，没有要修复的列；…"
[[nodiscard]] std::string nothing_to_repair_text(const reading::TapePlace& place);
// What is asked before a piece far longer than the damage is made: "修复片 第 … 比损坏处多出 40
// 列…，仍要生成吗？"
[[nodiscard]] std::string long_piece_question(const Piece& piece, const reading::TapePlace& place);

// "第 235006 列至第 235011 列（4700.12–4700.24 m，6 列）"
[[nodiscard]] std::string piece_text(const Piece& piece);

// "修复片: " and piece_text.
[[nodiscard]] std::string piece_line(const Piece& piece);

// The piece made: its columns, the read-back and the two files, a line each.
[[nodiscard]] std::string repair_result_text(const RepairResult& result);

}  // namespace tape::repair
