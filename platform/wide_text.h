// Windows speaks UTF-16 and the rest of the system UTF-8: the conversions between the two, and the UTF-8 text
// of a Windows error code, for the Windows-only code of every layer; nothing here passes through the ANSI
// code page, whose encoding (GBK on a Chinese system, cp1252 elsewhere) would mangle names and messages.
// Windows only.
#pragma once

#ifdef _WIN32

#include <optional>
#include <string>
#include <string_view>

namespace tape::detail {

// UTF-16 from UTF-8; bytes that are not UTF-8 become U+FFFD. Texts here are paths, lines and messages: at
// most INT_MAX bytes are converted.
[[nodiscard]] std::wstring wide_from_utf8(std::string_view text);

// UTF-16 from UTF-8, or nullopt when `text` is not UTF-8.
[[nodiscard]] std::optional<std::wstring> exact_wide_from_utf8(std::string_view text);

// UTF-8 from UTF-16; unpaired surrogates (which Windows file names may hold) become U+FFFD.
[[nodiscard]] std::string utf8_from_wide(std::wstring_view text);

// The system's message for `code` (a GetLastError() value) in the user's language, as UTF-8, without the
// closing period and line break: "Access is denied", "拒绝访问". "Windows error N" when the system has no
// message for it.
[[nodiscard]] std::string windows_error_text(unsigned long code);

}  // namespace tape::detail

#endif
