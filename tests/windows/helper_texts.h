// Texts that platform_helper.exe writes and the Windows tests expect, shared so that both spell them alike.
#pragma once

#include <string_view>

namespace tape::testing_support {

// Chinese, a character beyond the Basic Multilingual Plane (a surrogate pair in UTF-16, absent from GBK) and
// a path, as a progress line would hold them.
inline constexpr std::string_view CONSOLE_TEXT = "html 文件已保存至C:\\用户\\码带工具\\𠮷野 0.0_20.0.html";

// Written once the stop helper's temporary file exists and Ctrl-C may come.
inline constexpr std::string_view READY_LINE = "ready";

// Written by a stubborn stop helper once it has seen the first Ctrl-C, so that the second comes after it.
inline constexpr std::string_view STOP_SEEN_LINE = "stop seen";

// Exit status of the stop helper when nobody stopped it in time.
inline constexpr int NOT_STOPPED_STATUS = 3;

}  // namespace tape::testing_support
