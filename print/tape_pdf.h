// The print-ready PDF of a tape document: its print layout on pages of a paper, in vector form at exact
// scale, with its font embedded (subset) and each distinct drawing stored once and shown by every cell that
// holds it. cairo draws the pages; the cells' drawings, which are most of a page, are placed by the writer
// itself as copies of each drawing's form (drawing_forms.h) in an update appended to cairo's file, exactly
// where cairo would have painted them. Pages are drawn and written one at a time; what the update needs of
// each is a few hundred bytes, so memory stays small however long the tape. Calls for different files may run
// at once from different threads: they share the process's one font face, which cairo guards, and its
// drawings' forms, which never change.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "generation.h"
#include "paper.h"
#include "print_layout.h"
#include "tape_arithmetic.h"
#include "tape_document.h"

namespace tape::print {

// Told after each page is written: pages done so far, and the document's page count.
using PrintProgress = std::function<void(std::int64_t pages_done, std::int64_t pages_total)>;

// Who draws the cells: the writer, placing each drawing's form itself (as it does whenever cairo writes the
// drawing as one form alone), or cairo, painting the drawing's recording on every cell: the same pages,
// many times slower, which the tests compare with the writer's.
enum class CellDrawing { placed_forms, painted_by_cairo };

// What a PDF is made of: the document `layout` whose columns are `columns` (its layout.length columns:
// row1[c] in the top cell of column c, row2[c] in the bottom one), drawn on `paper` (checked by check_paper
// beforehand) into `out`. `drawing_of` is asked once for each distinct code, before the first page; the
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
  CellDrawing cells = CellDrawing::placed_forms;
};

// Writes the PDF of `job`. The file appears at job.out only once it is complete; an earlier file there stays
// intact on any failure and on a stop. Throws GeneralFailure when the rows do not hold layout.length columns,
// the print font is missing, a drawing cannot be drawn (naming its code), or the file cannot be created or
// written or what cairo writes into it is not as the writer reads it (naming the path); GenerationStopped
// when a stop is requested; and whatever drawing_of or progress throws.
void write_tape_pdf(const PdfJob& job);

}  // namespace tape::print
