// The folders beside the executable: code pages are read from code_ims/, tape documents written into
// Vantrel/. Computed once at start-up and never changed; the functions here are safe from any thread.
#pragma once

#include <filesystem>
#include <string_view>

#include "file_system.h"  // normalise_path

namespace tape {

inline constexpr std::string_view CODE_FOLDER_NAME = "code_ims";
inline constexpr std::string_view OUTPUT_FOLDER_NAME = "Vantrel";
// The user guide beside every program, which a window's help opens.
inline constexpr std::string_view USER_GUIDE_NAME = "使用说明.html";

struct AppFolders {
  std::filesystem::path app_dir;        // APP_DIR: the folder that holds the executable
  std::filesystem::path code_folder;    // HTML_FOLDER / SOURCE_HTML_PATH
  std::filesystem::path output_folder;  // OUTPUT_FOLDER
};

// The absolute folder of the running executable, found from the executable's own path, never the working
// directory. Throws GeneralFailure when the platform cannot tell.
[[nodiscard]] std::filesystem::path get_app_dir();

// code_ims and Vantrel beside `app_dir`.
[[nodiscard]] AppFolders folders_beside(const std::filesystem::path& app_dir);

// Prepares the output folder before a generation: creates it with any missing parents when nothing stands
// there, then requires it and the code folder to exist. Returns the normalised output folder. Throws
// GeneralFailure with the platform's message when creation fails, "不是文件夹: " + path when a file or
// anything else but a folder stands there, "输出文件夹路径不存在: " + path when the output folder is still
// absent, and "请将 code_ims 文件夹放在程序同一目录下:\n" + path when the code folder is absent.
[[nodiscard]] std::filesystem::path _output_dir(const AppFolders& folders);

// Creates the normalised output folder with any missing parents when nothing stands there; returns it. The
// first step of _output_dir, for callers that check the rest themselves. Throws GeneralFailure like
// _output_dir.
[[nodiscard]] std::filesystem::path prepare_output_folder(const std::filesystem::path& output_folder);

// The normalised join of the output folder and a file name.
[[nodiscard]] std::filesystem::path output_file_path(const std::filesystem::path& output_folder,
                                                     std::string_view file_name);

}  // namespace tape
