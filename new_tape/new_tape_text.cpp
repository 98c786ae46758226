#include "new_tape_text.h"

namespace tape::new_tape {

std::string segment_done_line(std::int64_t segment) {
  return "码带段" + std::to_string(segment) + "处理完成";
}

}  // namespace tape::new_tape
