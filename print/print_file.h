// The print file a generation writes beside a tape document when a paper is chosen: the document's PDF,
// counted in the job's progress and announced on standard output as the document is. Safe to call for
// different documents from several threads at once.
#pragma once

#include <filesystem>
#include <stop_token>

#include "job_progress.h"
#include "paper.h"
#include "tape_arithmetic.h"
#include "tape_document.h"
#include "tape_pdf.h"

namespace tape::print {

// Writes the PDF of the document at `document` (laid out as `layout`, showing `columns`) to
// print_file_path(document) on `paper`, then writes "pdf 文件已保存至" + its path to standard output. Adds
// the document's cells to `progress` (when not null) as the pages are written; the caller has added them to
// its work beforehand. Throws what write_tape_pdf throws.
void write_print_file(const std::filesystem::path& document, const DocumentLayout& layout,
                      const CodeRows& columns, const DrawingSource& drawing_of, const Paper& paper,
                      JobProgress* progress, std::stop_token stop);

}  // namespace tape::print
