/*
 * Plans the documents of a new tape without drawing a cell. tape_documents turns metres into
 * columns, splits them into segments and copies each segment's slice of the book's rows into a
 * planned document. Drawings are made later through the plan's callbacks, which share one
 * PageSource and keep it alive.
 */
#include "new_tape_generation.h"

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "code_pipeline.h"
#include "drawing_memo.h"
#include "file_system.h"
#include "new_tape_text.h"
#include "tape_arithmetic.h"
#include "worker_pool.h"

namespace tape::new_tape {

namespace {

// The segments' drawings: each code's page path, made once, and the memo of page bytes.
struct PageSource {
  // Codes start at 1, so entry 0 stays empty and a code is its own index.
  std::vector<std::filesystem::path> page_of;  // by code number
  DrawingMemo memo;
};

}  // namespace

std::vector<Segment> split_segments(std::int64_t start_column, std::int64_t end_column) {
  std::vector<Segment> segments;
  // Columns 0 to 12000 give [0, 5000), [5000, 10000) and [10000, 12000), numbered 1 to 3.
  for (std::int64_t first = start_column, k = 1; first < end_column; first += SEGMENT_COLUMNS, ++k) {
    segments.push_back({k, first, std::min(first + SEGMENT_COLUMNS, end_column)});
  }
  return segments;
}

std::filesystem::path segment_path(const std::filesystem::path& output, std::int64_t segment) {
  if (segment == 1) return output;
  return beside_document(output, "_part" + std::to_string(segment) + ".html");
}

DocumentLayout segment_layout(std::int64_t length, double start, std::int64_t segment) {
  // `start` is the whole request's start, not the segment's: segment 3 begins its labels 20000 cm
  // above the request's label base.
  return DocumentLayout{length, label_base(start) + SEGMENT_LABEL_OFFSET_CM * (segment - 1),
                        last_tick_by_position(length, NEW_TAPE_LAST_TICK)};
}

GenerationPlan tape_documents(const std::filesystem::path& output, const TapeRange& request,
                              const std::filesystem::path& code_folder) {
  const CodeRows rows = build_code_rows(NEW_TAPE_BOOK_SIZE);
  const std::int64_t start_column = column_index(request.start);
  // An end past the book's rows is cut back to them, which keeps the slices below within the rows.
  const std::int64_t end_column =
      std::min<std::int64_t>(column_index(request.end), row_length(NEW_TAPE_BOOK_SIZE));
  // The empty plan has no callbacks either, so check for documents before calling drawing_of or
  // page_of.
  if (start_column < 0 || end_column <= start_column) return {};

  GenerationPlan plan;
  for (const Segment& segment : split_segments(start_column, end_column)) {
    const std::int64_t length = segment.end_column - segment.first_column;
    CodeRows columns;
    // Segment columns count from the start of the book, not of the request, so they index the full
    // rows directly.
    columns.row1.assign(rows.row1.begin() + segment.first_column, rows.row1.begin() + segment.end_column);
    columns.row2.assign(rows.row2.begin() + segment.first_column, rows.row2.begin() + segment.end_column);
    plan.documents.push_back(PlannedDocument{segment_path(output, segment.number),
                                             segment_layout(length, request.start, segment.number),
                                             std::move(columns), segment_done_line(segment.number)});
  }
  auto pages = std::make_shared<PageSource>();
  pages->page_of.resize(static_cast<std::size_t>(NEW_TAPE_BOOK_SIZE) + 1);
  for (std::int32_t code = 1; code <= NEW_TAPE_BOOK_SIZE; ++code) {
    pages->page_of[static_cast<std::size_t>(code)] = code_page_path(code_folder, code);
  }
  // Every cell's page is read afresh; the memo hands back the drawing that processing those exact bytes
  // gives, so a page changed on disk during the generation is processed again.
  plan.drawing_of = [pages](std::int32_t code) {
    const std::shared_ptr<const ProcessedDrawing> drawing =
        code_page_drawing(pages->page_of.at(static_cast<std::size_t>(code)), &pages->memo);
    // This pointer refers to the markup but shares ownership of the whole drawing, so the text is
    // not copied and stays valid while the caller holds it.
    return std::shared_ptr<const std::string>(drawing, &drawing->markup);
  };
  plan.page_of = [pages](std::int32_t code) { return pages->page_of.at(static_cast<std::size_t>(code)); };
  plan.cell_drawings = CellDrawings::per_cell;
  plan.document_workers = pool_workers(std::thread::hardware_concurrency(), 2);
  return plan;
}

}  // namespace tape::new_tape
