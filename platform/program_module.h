// A module of the program's own (a shared library built beside the executable) loaded while the program runs,
// so that the libraries only some commands need are loaded only when one of them runs. The one place that
// knows how the platform loads a library and finds a function in it.
#pragma once

#include <filesystem>
#include <string_view>

namespace tape {

inline constexpr char MODULE_LOAD_FAILURE_TEXT[] = "无法载入程序文件 ";
inline constexpr char MODULE_ENTRY_MISSING_TEXT[] = "程序文件与本程序的版本不一致";

// Loads the module `file_name` from the folder of the running executable (never from the working directory or
// the system's search path) and returns the address of its C function `entry`. The module stays loaded until
// the process ends, and loading it again is cheap. Throws GeneralFailure: "无法载入程序文件 " + path + ": "
// and the reason (in Chinese when the file is missing; otherwise the system's words) when it cannot be
// loaded, and the same with "程序文件与本程序的版本不一致" when it lacks `entry`. Thread-safe.
[[nodiscard]] void* program_module_function(std::string_view file_name, const char* entry);

// The same for a module at `path`.
[[nodiscard]] void* module_function(const std::filesystem::path& path, const char* entry);

}  // namespace tape
