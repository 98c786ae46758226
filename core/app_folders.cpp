/*
 * Locates the folders a generation works with, starting from the executable's own path, and checks
 * them before use. get_app_dir feeds folders_beside, which only joins names and does not touch the
 * disk. The disk is first consulted in prepare_output_folder, which _output_dir calls before its
 * own checks.
 */
#include "app_folders.h"

#include "core_text.h"
#include "executable_path.h"
#include "failures.h"
#include "file_system.h"
#include "system_message.h"

namespace tape {

std::filesystem::path get_app_dir() { return normalise_path(executable_path().parent_path()); }

AppFolders folders_beside(const std::filesystem::path& app_dir) {
  return AppFolders{app_dir, app_dir / CODE_FOLDER_NAME, app_dir / OUTPUT_FOLDER_NAME};
}

std::filesystem::path prepare_output_folder(const std::filesystem::path& output_folder) {
  const std::filesystem::path folder = normalise_path(output_folder);
  // A folder already there is left as it is; only something that is not a folder is refused.
  if (!entry_exists(folder)) {
    create_folders(folder);
  } else if (!folder_exists(folder)) {
    throw GeneralFailure(std::string(NOT_A_FOLDER_TEXT) + ": " + path_text(folder));
  }
  return folder;
}

std::filesystem::path _output_dir(const AppFolders& folders) {
  const std::filesystem::path folder = prepare_output_folder(folders.output_folder);
  if (!entry_exists(folder)) {
    throw GeneralFailure(output_folder_missing_text(path_text(folder)),
                         GeneralFailure::Subject::missing_folder);
  }
  // Checked last, so the output folder may already have been created when this throws.
  if (!entry_exists(folders.code_folder)) {
    throw GeneralFailure(code_folder_missing_text(path_text(folders.code_folder)),
                         GeneralFailure::Subject::missing_folder);
  }
  return folder;
}

std::filesystem::path output_file_path(const std::filesystem::path& output_folder,
                                       std::string_view file_name) {
  return normalise_path(normalise_path(output_folder) / path_from_utf8(file_name));
}

}  // namespace tape
