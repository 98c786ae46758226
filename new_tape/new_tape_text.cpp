/*
 * Builds those new-tape texts that carry a number; stretches and metres go through shared helpers,
 * so the titles and the command offer follow the shared format.
 */
#include "new_tape_text.h"

#include "tape_range.h"

namespace tape::new_tape {

std::string new_tape_title(double start, double end) { return "新码带 " + stretch_text(start, end); }

std::string new_command_text(std::int32_t book_size, double max_end_metres) {
  return "新码带（码本 " + std::to_string(book_size) + "，END 至多 " + metres_as_typed(max_end_metres) +
         "），每 100 m 一个文件";
}

std::string segment_done_line(std::int64_t segment) {
  return "码带段" + std::to_string(segment) + "处理完成";
}

}  // namespace tape::new_tape
