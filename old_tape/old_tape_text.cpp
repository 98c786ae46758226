/*
 * Composes the old-tape messages and titles that carry values. Messages about a parent's range
 * write metres with shortest_text, as the file names do, while titles use stretch_text.
 */
#include "old_tape_text.h"

#include "number_text.h"
#include "tape_range.h"

namespace tape::old_tape {

// The labels are parameters so that one sentence serves both kinds: sub-tape labels give
// 子码带终点必须大于子码带起点.
std::string end_after_start_text(std::string_view end_label, std::string_view start_label) {
  return std::string(end_label) + "必须大于" + std::string(start_label);
}

std::string sub_outside_parent_text(double parent_start, double parent_end) {
  return "子码带必须在母码带 " + shortest_text(parent_start) + "~" + shortest_text(parent_end) + " m 范围内";
}

std::string parent_info_text(double parent_start, double parent_end) {
  return "母码带: " + shortest_text(parent_start) + " ~ " + shortest_text(parent_end) + " m";
}

// Two fixed decimals suit a limit counted in whole cents: for book 999 it reads 9970.03.
std::string parent_too_long_text(double longest, std::int32_t largest_book) {
  return "母码带终点必须小于或等于 " + fixed_text(longest, 2) + " m（最大的码本有 " +
         std::to_string(largest_book) + " 个码）";
}

std::string old_tape_title(double start, double end) { return "旧码带 " + stretch_text(start, end); }

std::string sub_tape_title(double start, double end, double parent_start, double parent_end) {
  return "子码带 " + stretch_text(start, end) + "（母码带 " + stretch_text(parent_start, parent_end) + "）";
}

// The size comes from the code-book end, so for a sub-tape the 终点 that is too long is the
// parent's.
std::string book_page_missing_text(std::int64_t book_size) {
  return "终点过长，缺少码文件 im" + std::to_string(book_size) + ".html";
}

std::string outside_book_text(std::int64_t book_size) {
  return "码带区间超出码本 " + std::to_string(book_size) + " 的范围";
}

}  // namespace tape::old_tape
