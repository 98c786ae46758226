// The print-ready PDF of a tape document: its print layout on pages of a paper, in vector form at exact
// scale, with its font embedded (subset) and each distinct drawing stored once and shown by every cell that
// holds it. Pages are drawn and written one at a time, so memory stays bounded however long the tape. Calls
// for different files may run at once from different threads: they share only the process's one font face,
// which cairo guards.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

#include "generation.h"
#include "paper.h"
#include "print_layout.h"
#include "tape_arithmetic.h"
#include "tape_document.h"

namespace tape::print {

// Told after each page is written: pages done so far, and the document's page count.
using PrintProgress = std::function<void(std::int64_t pages_done, std::int64_t pages_total)>;

// What a PDF is made of: the document `layout` whose columns are `columns` (its layout.length columns:
// row1[c] in the top cell of column c, row2[c] in the bottom one), drawn on `paper` (checked by check_paper
// beforehand) into `out`. `drawing_of` is asked once for each distinct code, when a page first needs it; the
// drawings are drawn as svg_drawing.h draws them. `progress` may be empty. The stop request is looked at
// before each page.
struct PdfJob {
  std::filesystem::path out;
  const DocumentLayout& layout;
  const CodeRows& columns;
  const DrawingSource& drawing_of;
  const Paper& paper;
  PrintProgress progress = {};
  std::stop_token stop = {};
  PrintTitle title = {};  // what the strips and pages say the document is
};

// Writes the PDF of `job`. The file appears at job.out only once it is complete; an earlier file there stays
// intact on any failure and on a stop. Throws GeneralFailure when the rows do not hold layout.length columns,
// the print font is missing, a drawing cannot be drawn (naming its code), or the file cannot be created or
// written (naming the path); GenerationStopped when a stop is requested; and whatever drawing_of or progress
// throws.
void write_tape_pdf(const PdfJob& job);

// The incremental update that asks viewers to print a PDF at actual size (the catalog's viewer preference
// /PrintScaling /None), to be appended to a file of `file_size` bytes that ends with `tail`, which holds its
// catalog, cross-reference table and trailer as cairo writes them. Empty when `tail` holds none of them.
[[nodiscard]] std::string print_at_actual_size(std::string_view tail, std::int64_t file_size);

}  // namespace tape::print
