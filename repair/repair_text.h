// What a repair says to the user, the same in the windows and in tapegen: where photos lie, the damage, the
// proposed piece, and the piece made and read back. Pure functions; safe from any thread.
#pragma once

#include <string>

#include "photo_repair.h"

namespace tape::repair {

// "新码带（码本 700）" or "旧码带（码本 83，母码带终点 66.44–68.07 m）"; a place several kinds make names
// each: "新码带（码本 700），或旧码带（码本 700，母码带终点 4879.04–4893.01 m）".
[[nodiscard]] std::string tape_text(const reading::TapePlace& place);

// The tape, the columns read from the first to the last with their metres, and the columns none could read:
//   码带: 新码带（码本 700）
//   读出的列: 第 235004 列（4700.08 m）至第 235015 列（4700.30 m）
//   读不出的列: 第 235008–235009 列（4700.16–4700.20 m）
[[nodiscard]] std::string place_text(const reading::TapePlace& place);

// "第 235006 列至第 235011 列（4700.12–4700.24 m，6 列）"
[[nodiscard]] std::string piece_text(const Piece& piece);

// "修复片: " and piece_text.
[[nodiscard]] std::string piece_line(const Piece& piece);

// The piece made: its columns, the read-back and the two files, a line each.
[[nodiscard]] std::string repair_result_text(const RepairResult& result);

}  // namespace tape::repair
