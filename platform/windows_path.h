// How Windows spells a path's root, and the path's normal form on its text alone. Windows roots come in more
// forms than a drive letter: a network share (\\server\share) and the \\?\ form that Windows takes verbatim,
// which reaches past 260 characters (\\?\C:\..., \\?\UNC\server\share\...). The standard library of MinGW-w64
// knows only drive letters and would make \\server\share\out the folder \server\share\out of the current
// drive. Pure text functions, compiled everywhere so that their rules are tested on every platform; only the
// Windows build uses them on its paths.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace tape::windows_path {

// The length of the root at the start of `path`, its separator after it included: "C:\" (3), "C:" (2), "\"
// (1), "\\server\share\" or "\\server\share" at the end, "\\?\C:\", "\\?\UNC\server\share\", "\\.\pipe\"
// (a device's name). 0 for a relative path. Either slash separates, but in the verbatim \\?\ form only the
// backslash does. A share's root needs both names; "\\server" alone is a root as long as it is.
[[nodiscard]] std::size_t root_length(std::wstring_view path);

// True when `path` starts with \\?\ or \\.\, whose text Windows passes on without normalising it.
[[nodiscard]] bool is_verbatim(std::wstring_view path);

// The normal form of `path`: backslashes for slashes, repeated separators and "." parts removed, ".."
// resolved against the part before it and never above the root (a ".." at the start of a relative path
// stays), no separator at the end but the root's own, "." for a path that is left empty. A verbatim path
// keeps its text but for a separator at its end.
[[nodiscard]] std::wstring normal(std::wstring_view path);

// Windows refuses paths of MAX_PATH (260) characters and more, and folders of 248 and more, unless the system
// allows long paths (off by default) or the path is in the \\?\ form. The path to hand to the system for
// `path`: an absolute one of 248 characters or more in the \\?\ form (\\?\C:\..., \\?\UNC\server\share\...),
// its normal form first since Windows takes that form verbatim; any other as it is.
[[nodiscard]] std::wstring system_form(std::wstring_view path);

// A program's own path as Win32 names it, from what GetModuleFileNameW gave. Wine gives the NT form of a
// program started from a share ("UNC\server\share\...", or with "\??\" before it), which no Win32 call takes
// back; Windows gives the Win32 form, which is kept as it is.
[[nodiscard]] std::wstring win32_module_path(std::wstring_view path);

#ifdef _WIN32
// system_form of a path, for the wide calls of the platform layer.
[[nodiscard]] inline std::wstring system_path(const std::filesystem::path& path) {
  return system_form(path.native());
}
#endif

}  // namespace tape::windows_path
