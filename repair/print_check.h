// Reading a print file back before it is called right: the part of each page around each strip rasterised
// in process (poppler), so that the memory it takes is bounded however long or wide the page, and each
// cell's marker read where the print layout puts it. poppler's own messages are kept off standard error.
// Safe to call from several threads at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stop_token>

#include "job_progress.h"
#include "paper.h"
#include "tape_arithmetic.h"
#include "tape_document.h"

namespace tape::repair {

// Pixels per inch at which pages are read back: a 15 mm marker is some 90 pixels wide.
inline constexpr double READ_BACK_DPI = 150;

struct ReadBack {
  std::int64_t columns = 0;  // columns whose two markers read as their codes at their places
  std::int64_t pages = 0;
};

// Reads the PDF at `pdf`, laid out as `layout` on `paper`, back: every cell's marker must be found within
// 2 mm of the place the layout gives it and read as the code of `columns` there. Throws GeneralFailure naming
// the file when it cannot be read or rendered, or naming the first column whose codes do not read back (and
// what was read there); GenerationStopped between strips once `stop` is requested. Counts the pages in the
// read-back step of `progress`, when not null.
[[nodiscard]] ReadBack read_back_print_file(const std::filesystem::path& pdf, const DocumentLayout& layout,
                                            const CodeRows& columns, const print::Paper& paper,
                                            JobProgress* progress = nullptr, std::stop_token stop = {});

}  // namespace tape::repair
