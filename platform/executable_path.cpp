#include "executable_path.h"

#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

#include "failures.h"
#include "system_message.h"
#include "wide_text.h"
#include "windows_path.h"

namespace tape {

std::filesystem::path executable_path() {
#ifdef _WIN32
  // The wide call: the ANSI one would turn every character outside the ANSI code page into "?".
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0)
      throw GeneralFailure(std::string(NO_PROGRAM_FOLDER_TEXT) + ": " + system_message(GetLastError()));
    if (length < buffer.size()) {
      buffer.resize(length);
      return std::filesystem::path(windows_path::win32_module_path(buffer));
    }
    // A truncated path fills the buffer; no Windows path is longer than 32767 characters.
    if (buffer.size() > 32768) throw GeneralFailure(NO_PROGRAM_FOLDER_TEXT);
    buffer.resize(buffer.size() * 2);
  }
#else
  std::error_code error;
  std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw GeneralFailure(std::string(NO_PROGRAM_FOLDER_TEXT) + ": " + system_message(error));
  return executable;
#endif
}

}  // namespace tape
