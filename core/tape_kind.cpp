/*
 * Turns a checked request into a job with ready folders, and runs a kind's documents through the
 * shared generation routine.
 */
#include "tape_kind.h"

namespace tape {

GenerationJob job_in_output_folder(const TapeRange& request, std::string_view file_name,
                                   const AppFolders& folders) {
  const std::filesystem::path output_folder = _output_dir(folders);
  return GenerationJob{request, output_file_path(output_folder, file_name), output_folder,
                       folders.code_folder};
}

void TapeKind::generate(const GenerationJob& job, const GenerationOptions& options,
                        std::stop_token stop) const {
  // documents() runs inside create_html_with_qrcodes, so what it throws arises there.
  create_html_with_qrcodes([&] { return documents(job); }, options, std::move(stop));
}

}  // namespace tape
