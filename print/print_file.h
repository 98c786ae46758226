// The print files a generation writes beside its documents when a paper is chosen: each document's PDF,
// counted in the job's progress and announced on standard output as the document is.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "generation.h"
#include "paper.h"

namespace tape::print {

// The print files of one request on `paper`. The result writes each document's PDF to
// print_file_path(document) and then, when the generation announces its files, print_file_saved_line to
// standard output; its strips name the
// plan's title and are numbered over all the plan's documents, its pages name the file, and where the next
// document begins it leaves the tick they share to that document. It throws what write_tape_pdf throws. Safe
// to use from several threads at once. REQUIRES: check_paper accepts the paper (as it does every paper
// parse_paper and roll_paper return).
[[nodiscard]] std::shared_ptr<const PrintFiles> print_files_on(const Paper& paper);

// "pdf 文件已保存至" + path: the progress line of a print file written.
[[nodiscard]] std::string print_file_saved_line(const std::filesystem::path& print_file);

}  // namespace tape::print
