/*
 * Builds failure messages by joining the caller's path or reason, unchanged, to fixed wording.
 */
#include "tools_text.h"

namespace tape::tools {

std::string cannot_write_page_text(const std::string& path) { return "无法写入 " + path; }

std::string cannot_write_icon_text(const std::string& path) { return "cannot write " + path; }

std::string tool_failure_text(const std::string& program, const std::string& what) {
  // No newline is added here; each tool's main appends it.
  return program + ": " + what;
}

}  // namespace tape::tools
