#include "new_tape_text.h"

#include "tape_range.h"

namespace tape::new_tape {

std::string new_tape_title(double start, double end) { return "新码带 " + stretch_text(start, end); }

std::string segment_done_line(std::int64_t segment) {
  return "码带段" + std::to_string(segment) + "处理完成";
}

}  // namespace tape::new_tape
