#include "program_module.h"

#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>

#include <cerrno>
#endif

#include "executable_path.h"
#include "failures.h"
#include "file_system.h"
#include "system_message.h"

namespace tape {

namespace {

[[noreturn]] void fail_load(const std::filesystem::path& path, const std::string& reason) {
  throw GeneralFailure(MODULE_LOAD_FAILURE_TEXT + path_text(path) + ": " + reason);
}

}  // namespace

void* module_function(const std::filesystem::path& path, const char* entry) {
  // A missing file is the likely fault (a program copied without its modules); say so in Chinese rather than
  // in the loader's words.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
#ifdef _WIN32
    fail_load(path, system_message(static_cast<SystemErrorCode>(ERROR_FILE_NOT_FOUND)));
#else
    fail_load(path, system_message(ENOENT));
#endif
  }
#ifdef _WIN32
  // By its full path; the libraries it needs are looked for in its own folder first, then as the program's
  // own were (where the build's tests find them, through PATH).
  const HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr) fail_load(path, system_message(GetLastError()));
  void* function = reinterpret_cast<void*>(GetProcAddress(module, entry));
#else
  // RTLD_LOCAL: the module's copies of our libraries never stand in for the program's own.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    // The loader's words, without the path it puts first.
    const char* error_text = dlerror();
    std::string reason = error_text != nullptr ? error_text : "dlopen";
    if (const std::string named = path.string() + ": "; reason.starts_with(named))
      reason.erase(0, named.size());
    fail_load(path, reason);
  }
  void* function = dlsym(module, entry);
#endif
  if (function == nullptr) fail_load(path, MODULE_ENTRY_MISSING_TEXT);
  return function;
}

void* program_module_function(std::string_view file_name, const char* entry) {
  return module_function(executable_path().parent_path() / path_from_utf8(file_name), entry);
}

}  // namespace tape
