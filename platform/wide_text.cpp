/*
 * Converts text between UTF-8 and UTF-16 for the Windows calls and fetches the system's wording of
 * an error code; on other platforms it compiles to nothing. Each conversion calls the API twice,
 * first to measure and then to fill a string of that size.
 */
#include "wide_text.h"

#ifdef _WIN32

#include <windows.h>

#include <algorithm>
#include <climits>

namespace tape::detail {

namespace {

std::optional<std::wstring> convert_from_utf8(std::string_view text, DWORD flags) {
  // The API fails on a zero length, which would make empty text look invalid.
  if (text.empty()) return std::wstring();
  // The API counts in int and reads -1 as "null-terminated", so the size is capped before the
  // cast.
  const int length = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
  const int needed = MultiByteToWideChar(CP_UTF8, flags, text.data(), length, nullptr, 0);
  // Malformed bytes end here under MB_ERR_INVALID_CHARS; with flags 0 they become U+FFFD instead.
  if (needed <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(CP_UTF8, flags, text.data(), length, wide.data(), needed);
  return wide;
}

}  // namespace

std::wstring wide_from_utf8(std::string_view text) {
  return convert_from_utf8(text, 0).value_or(std::wstring());
}

std::optional<std::wstring> exact_wide_from_utf8(std::string_view text) {
  return convert_from_utf8(text, MB_ERR_INVALID_CHARS);
}

std::string utf8_from_wide(std::wstring_view text) {
  if (text.empty()) return std::string();
  const int length = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
  const int needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(std::max(needed, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), needed, nullptr, nullptr);
  return utf8;
}

std::string windows_error_text(unsigned long code) {
  wchar_t* buffer = nullptr;
  // ALLOCATE_BUFFER makes the call store a pointer in `buffer`, hence the cast. IGNORE_INSERTS
  // leaves placeholders such as %1 alone, as no arguments are passed.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring_view message(buffer, length);
  // System messages end with a period (or an ideographic full stop) and a line break; ours go on after them.
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ' ||
                              message.back() == L'.' || message.back() == L'\u3002')) {
    message.remove_suffix(1);
  }
  std::string text = message.empty() ? "Windows error " + std::to_string(code) : utf8_from_wide(message);
  // `message` is a view into this buffer, so it is freed only once `text` holds its own copy.
  LocalFree(buffer);
  return text;
}

}  // namespace tape::detail

#endif
