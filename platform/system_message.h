// Why a call to the operating system failed, as a person reads it: the common failures of files and folders
// (no such file or folder, not a folder, no permission, disk full, read-only) in Chinese, whatever the
// system's language; any other in the system's own words (on Windows in the user's language). The one place
// that words them, so that every message naming a path says the same of the same failure. Pure functions;
// safe from any thread.
#pragma once

#include <string>
#include <system_error>

namespace tape {

inline constexpr char NO_SUCH_ENTRY_TEXT[] = "文件或文件夹不存在";
inline constexpr char NOT_A_FOLDER_TEXT[] = "不是文件夹";
inline constexpr char IS_A_FOLDER_TEXT[] = "这是一个文件夹";
inline constexpr char NO_PERMISSION_TEXT[] = "没有权限";
inline constexpr char DISK_FULL_TEXT[] = "磁盘已满";
inline constexpr char READ_ONLY_TEXT[] = "磁盘或文件夹是只读的";
inline constexpr char FILE_TOO_LARGE_TEXT[] = "文件太大";
inline constexpr char ALREADY_EXISTS_TEXT[] = "已经存在";
inline constexpr char HELD_BY_ANOTHER_TEXT[] = "文件正被另一个程序使用";

// The failures of the platform's calls as a person reads them, each naming what it concerns and ending in the
// reason (system_message):
//   "无法读取文件 …: 没有权限", "无法创建文件 …: …", "无法写入文件 …: …", "无法把 … 移到 …: …"
[[nodiscard]] std::string cannot_read_text(const std::string& path, const std::string& reason);
[[nodiscard]] std::string cannot_create_text(const std::string& path, const std::string& reason);
[[nodiscard]] std::string cannot_write_text(const std::string& path, const std::string& reason);
[[nodiscard]] std::string cannot_move_text(const std::string& from, const std::string& to,
                                           const std::string& reason);
inline constexpr char NO_PROGRAM_FOLDER_TEXT[] = "无法确定程序所在的文件夹";
inline constexpr char PATH_NOT_UTF8_TEXT[] = "路径不是有效的 UTF-8 文本";

// What the user sees when a file cannot be replaced because another program holds it open (Windows viewers
// lock the file they show): the file and what to do, in place of a reason that would send them off to fix
// permissions. `example` names, in brackets, the kind of program that usually holds such a file.
[[nodiscard]] std::string held_file_text(const std::string& path, const std::string& example);
inline constexpr char PDF_VIEWER_EXAMPLE[] = "例如 PDF 阅读器";
inline constexpr char BROWSER_EXAMPLE[] = "例如浏览器";

#ifdef _WIN32
using SystemErrorCode = unsigned long;  // a GetLastError() value
#else
using SystemErrorCode = int;  // an errno value
#endif

// The reason for `error`, without a closing full stop.
[[nodiscard]] std::string system_message(SystemErrorCode error);

// The same for an error code of the standard library (std::filesystem's): the system's codes as above,
// codes of any other category in their category's words.
[[nodiscard]] std::string system_message(const std::error_code& error);

}  // namespace tape
