// What a repair says to the user, the same in the windows and in tapegen: where photos lie, the damage, the
// proposed piece, and the piece made and read back. Pure functions; safe from any thread.
#pragma once

#include <string>

#include "photo_repair.h"

namespace tape::repair {

inline constexpr char NOTHING_TO_REPAIR_TEXT[] = "没有需要修复的列";

// What photos are placed with: "按新码带（码本 700）", "按母码带 0–60 m", or with no parent range
// "未给出母码带：在所有码本中查找".
[[nodiscard]] std::string hint_text(const reading::TapeHint& hint);

// The tape: "新码带（码本 700）"; an old tape with the parent range given, "旧码带（母码带 0–60 m，码本
// 83）", without it "旧码带（码本 83，母码带终点在 66.44–68.07 m 之间）".
[[nodiscard]] std::string tape_text(const reading::TapePlace& place, const reading::TapeHint& hint);

// The tape, and the columns read and those none could read, each as stretches from where the first column
// begins to where the last one ends:
//   码带: 新码带（码本 700）
//   读出的列: 第 235004–235008 列（4700.08–4700.18 m）、第 235011–235015 列（4700.22–4700.32 m）
//   读不出的列: 第 235009–235010 列（4700.18–4700.22 m）
[[nodiscard]] std::string place_text(const reading::TapePlace& place, const reading::TapeHint& hint);

// Photos of the other kind of tape than a window makes, and the program that makes their pieces:
// "照片上是新码带（码本 700）：新码带的修复片请用新码带生成器（Brindlex）的“照片修复”制作".
[[nodiscard]] std::string other_kind_text(const reading::TapePlace& place);

// "第 235006 列至第 235011 列（4700.12–4700.24 m，6 列）"
[[nodiscard]] std::string piece_text(const Piece& piece);

// "修复片: " and piece_text.
[[nodiscard]] std::string piece_line(const Piece& piece);

// The piece made: its columns, the read-back and the two files, a line each.
[[nodiscard]] std::string repair_result_text(const RepairResult& result);

// Where to cut the laid tape so that `piece` drops in: in the middle of the gap before its first column and
// after its last, at those edges' metres and between which two columns, and that its labels are the laid
// tape's:
//   剪开原码带: 4700.14 m 处（4700.12 m 与 4700.14 m 两列之间的空隙中间）和 4700.26 m 处（4700.24 m 与
//   4700.26 m 两列之间的空隙中间），取下其间的 6 列，换上修复片，切边对齐
//   修复片的刻度标签与原码带这一段的相同（4700.14–4700.26 m）
// An end of the piece at the end of the tape (its columns with `hint`) needs no cut there.
[[nodiscard]] std::string cut_text(const Piece& piece, const reading::TapePlace& place,
                                   const reading::TapeHint& hint);

}  // namespace tape::repair
