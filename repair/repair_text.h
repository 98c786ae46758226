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

inline constexpr char NOTHING_TO_REPAIR_TEXT[] = "没有需要修复的列";

// What photos are placed with: "按新码带（码本 700）", "按母码带 0–60 m", or with nothing said
// "未给出母码带：在所有码本中查找".
[[nodiscard]] std::string hint_text(const TapeHint& hint);

// The tape: "新码带（码本 700）" or "旧码带（码本 83，母码带终点在 66.44–68.07 m 之间）"; with the whole tape
// named by its range, by that range: "旧码带（母码带 0–60 m，码本 83）". A place several kinds make names
// each: "新码带（码本 700），或旧码带（码本 700，母码带终点在 4879.04–4893.01 m 之间）".
[[nodiscard]] std::string tape_text(const reading::TapePlace& place, const TapeHint& hint);

// Photos of another kind of tape than a window makes, and the program that makes their pieces:
// "照片上是新码带（码本 700）：新码带的修复片请用新码带生成器（Brindlex）的“照片修复”制作".
[[nodiscard]] std::string other_kind_text(const reading::TapePlace& place);

// Where to cut the laid tape so that `piece` drops in: in the middle of the gap before its first column and
// after its last, at those edges' metres and between which two columns, and that its labels are the laid
// tape's:
//   剪开原码带: 4700.14 m 处（4700.12 m 与 4700.14 m 两列之间的空隙中间）和 4700.26 m 处（4700.24 m 与
//   4700.26 m 两列之间的空隙中间），取下其间的 6 列，换上修复片，切边对齐
//   修复片的刻度标签与原码带这一段的相同（4700.14–4700.26 m）
// An end of the piece at the end of the laid tape (laid_tape with `hint`) needs no cut there.
[[nodiscard]] std::string cut_text(const Piece& piece, const reading::TapePlace& place, const TapeHint& hint);

// The tape, and the columns read and those none could read, each as stretches from where the first column
// begins to where the last one ends:
//   码带: 新码带（码本 700）
//   读出的列: 第 235004–235008 列（4700.08–4700.18 m）、第 235011–235015 列（4700.22–4700.32 m）
//   读不出的列: 第 235009–235010 列（4700.18–4700.22 m）
// and, for a wrong patch, foreign_columns_text.
[[nodiscard]] std::string place_text(const reading::TapePlace& place, const TapeHint& hint);

// What the second witness said, the labels of the photos placed:
//   照片上的刻度: 5385 cm、5390 cm，与码的位置一致
//   照片上的刻度: 5385 cm、5390 cm，与码的位置一致；只凭码还符合别处，由刻度定下
//   照片上的刻度: 5390 cm，与码的位置一致；刻度 4400 与其余刻度不符，未采用
//   照片上的刻度: 没有读出（照片中的刻度数字太小（每毫米 2.4 个像素），读不出：只凭码定位）
[[nodiscard]] std::string labels_text(const Survey& survey);

// Columns read whose codes belong elsewhere: "第 100008–100011 列（2000.16–2000.24 m）的码不属于这条码带
// （贴错的修复片？）".
[[nodiscard]] std::string foreign_columns_text(const std::vector<std::int64_t>& columns);

// A label read that agreed with no other label nor with the codes: "刻度 4400 与其余刻度不符，未采用".
[[nodiscard]] std::string label_set_aside_text(std::int64_t value_cm);

// A photo set aside, and why: "未用的照片: 照片 a.jpg: 照片中没有找到码带上的码：…".
[[nodiscard]] std::string set_aside_text(const SurveyPhoto& photo);

// place_text of the survey's place, labels_text, and a line for each photo set aside.
[[nodiscard]] std::string survey_text(const Survey& survey, const TapeHint& hint);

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

// Why photos do not show one stretch of one tape: "照片不是同一条码带: 一张在码本 83 的旧码带上，另一张在码本
// 700 的新码带上", "照片拍的不是同一段码带: 第 12 列与第 40 列之间没有照片拍到，请拍下同一处损坏". A place's
// kinds as placed_tape_text names them: "码本 700 的新码带或旧码带".
[[nodiscard]] std::string placed_tape_text(const reading::TapePlace& place);
[[nodiscard]] std::string not_one_tape_text(const reading::TapePlace& one, const reading::TapePlace& other);
[[nodiscard]] std::string not_one_stretch_text(std::int64_t reach, std::int64_t next_first);
// A photo's refusal, named by its file: "照片 …: " + why.
[[nodiscard]] std::string photo_failure_text(const std::string& path, const std::string& why);

inline constexpr char PIECE_NOT_ONE_DOCUMENT_TEXT[] = "修复片应为一个码带文件";

// The read-back of a piece's print file: "无法绘制打印文件 … 的第 2 页", "无法读取打印文件 … 的第 2 页",
// "无法读取打印文件 …", "打印文件 … 有 3 页，应有 2 页", and a cell that reads wrong: "打印文件 … 读回时第 9
// 列上格应为 码 512，却读成码 1" (or "，却读不出").
[[nodiscard]] std::string cannot_render_page_text(const std::string& pdf, std::int64_t page);
[[nodiscard]] std::string cannot_read_page_text(const std::string& pdf, std::int64_t page);
[[nodiscard]] std::string cannot_read_print_file_text(const std::string& pdf);
[[nodiscard]] std::string page_count_text(const std::string& pdf, std::int64_t pages, std::int64_t expected);
[[nodiscard]] std::string misread_cell_text(const std::string& pdf, std::int64_t column, int row,
                                            std::int32_t expected, std::int32_t found);

}  // namespace tape::repair
