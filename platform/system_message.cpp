/*
 * Builds the sentences that name a path and a failure, and turns error codes into the short
 * reasons that go into them. The platform picks the table at compile time: GetLastError() values
 * on Windows, errno values elsewhere, with related codes folded into one text. A std::error_code
 * reaches that table only when its category shows that its number belongs there. No state is kept,
 * so the calls need no order.
 */
#include "system_message.h"

#ifdef _WIN32
#include <windows.h>

#include "wide_text.h"
#else
#include <cerrno>
#endif

namespace tape {

std::string cannot_read_text(const std::string& path, const std::string& reason) {
  return "无法读取文件 " + path + ": " + reason;
}

std::string cannot_create_text(const std::string& path, const std::string& reason) {
  return "无法创建文件 " + path + ": " + reason;
}

std::string cannot_write_text(const std::string& path, const std::string& reason) {
  return "无法写入文件 " + path + ": " + reason;
}

std::string cannot_move_text(const std::string& from, const std::string& to, const std::string& reason) {
  return "无法把 " + from + " 移到 " + to + ": " + reason;
}

std::string held_file_text(const std::string& path, const std::string& example) {
  return "文件 " + path + " 正被其他程序打开（" + example + "），请关闭后再生成";
}

#ifdef _WIN32

std::string system_message(SystemErrorCode error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return NO_SUCH_ENTRY_TEXT;
    case ERROR_DIRECTORY:
      return NOT_A_FOLDER_TEXT;
    case ERROR_ACCESS_DENIED:
      return NO_PERMISSION_TEXT;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return DISK_FULL_TEXT;
    case ERROR_WRITE_PROTECT:
      return READ_ONLY_TEXT;
    case ERROR_FILE_TOO_LARGE:
      return FILE_TOO_LARGE_TEXT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return ALREADY_EXISTS_TEXT;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return HELD_BY_ANOTHER_TEXT;
    default:
      return detail::windows_error_text(error);
  }
}

std::string system_message(const std::error_code& error) {
  // Generic codes are errno values even on Windows, and the numbers clash: 13 is EACCES there but
  // ERROR_INVALID_DATA among the system's codes.
  if (error.category() == std::system_category()) return system_message(static_cast<DWORD>(error.value()));
  return error.message();
}

#else

std::string system_message(SystemErrorCode error) {
  switch (error) {
    case ENOENT:
      return NO_SUCH_ENTRY_TEXT;
    case ENOTDIR:
      return NOT_A_FOLDER_TEXT;
    case EISDIR:
      return IS_A_FOLDER_TEXT;
    case EACCES:
    case EPERM:
      return NO_PERMISSION_TEXT;
    // A used-up quota (EDQUOT) reads as a full disk, though the disk itself may have room.
    case ENOSPC:
    case EDQUOT:
      return DISK_FULL_TEXT;
    case EROFS:
      return READ_ONLY_TEXT;
    case EFBIG:
      return FILE_TOO_LARGE_TEXT;
    case EEXIST:
      return ALREADY_EXISTS_TEXT;
    case ETXTBSY:
      return HELD_BY_ANOTHER_TEXT;
    default:
      return std::generic_category().message(error);
  }
}

std::string system_message(const std::error_code& error) {
  // On POSIX systems both categories carry errno values, so either may use the table; another
  // category's numbers could match an errno value by chance.
  if (error.category() == std::generic_category() || error.category() == std::system_category()) {
    return system_message(error.value());
  }
  return error.message();
}

#endif

}  // namespace tape
