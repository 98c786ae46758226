// The one routine every generation runs, whatever its kind: the documents a kind has planned are written,
// each followed by its print file when one is asked for, with progress counted and the progress lines and any
// failure written to standard output. A kind supplies only its documents: their paths, layouts and columns,
// and where each code's drawing comes from. Generations may run at the same time; a call shares nothing with
// another but what their plans share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "job_progress.h"
#include "tape_arithmetic.h"
#include "tape_document.h"

namespace tape {

// A code's processed drawing: the svg markup a document places into every cell of that code. Must be safe to
// call from several threads at once; throws when the drawing cannot be made (a page missing or broken).
using DrawingSource = std::function<std::shared_ptr<const std::string>(std::int32_t code)>;

// One document of a generation and what it shows.
struct PlannedDocument {
  std::filesystem::path path;
  DocumentLayout layout;
  CodeRows columns;       // layout.length columns: row1[c] in the top cell of column c, row2[c] below it
  std::string done_line;  // written to standard output once the document is written, unless empty
};

// How a document's cells get their drawings.
enum class CellDrawings {
  per_code,  // asked once for each distinct code of the document, and kept until the document is written
  per_cell,  // asked again for every cell as it is written
};

struct GenerationPlan {
  std::vector<PlannedDocument> documents;  // in order; none when the request holds no column
  // What the tape is, as its print files name it on every strip ("旧码带 0–20 m").
  std::string title;
  DrawingSource drawing_of;
  // The code page a code's drawing comes from, named when the drawing cannot be printed.
  std::function<std::filesystem::path(std::int32_t code)> page_of;
  CellDrawings cell_drawings = CellDrawings::per_code;
  std::size_t document_workers = 1;  // documents written at the same time
  // When set, runs after the start line and before the first document (preparing drawings, say).
  std::function<void(std::stop_token)> prepare;
};

struct GenerationOptions;

// The print files of one request, for the paper they were made for. Implementations are immutable and safe
// to use from several threads at once.
class PrintFiles {
 public:
  virtual ~PrintFiles() = default;

  // Writes the print file of the plan's document `index` beside it, as one of the request's print files
  // (strips counted over all of them, the tape named by the plan's title), asking the plan's drawing_of once
  // for each distinct code, adds the document's cells to the print-file step of options.progress (when not
  // null) as its pages are written, and writes a progress line when options.announce_files. The file appears
  // only once it is complete; an earlier one stays intact on any failure. Throws GeneralFailure naming the
  // file or the drawing that failed, GenerationStopped once `stop` is requested, and whatever drawing_of
  // throws. REQUIRES: index < plan.documents.size().
  virtual void write(const GenerationPlan& plan, std::size_t index, const GenerationOptions& options,
                     std::stop_token stop) const = 0;

  // Why write cannot draw `drawing` (a code's processed drawing) into a print file, in a few words for a
  // person; none when it can.
  [[nodiscard]] virtual std::optional<std::string> drawing_refusal(const std::string& drawing) const = 0;
};

// How a job is written, the same for every kind.
struct GenerationOptions {
  JobProgress* progress = nullptr;  // told how far the job is, when not null; must outlive the generation
  std::shared_ptr<const PrintFiles> print_files;  // with them, each document's print file follows it
  // Whether each file written is announced on standard output ("html 文件已保存至 ..."). A job that writes
  // its files somewhere else first (a repair, into a hidden folder) announces them itself once they are in
  // place.
  bool announce_files = true;
};

// Runs a generation: plans its documents with `plan_documents`, writes "开始处理,请稍等...", runs the plan's
// preparation; makes sure, before anything is written, that no two codes of the tape have the same drawing
// (else fails with same_drawing_text, naming the pages by file name, the lower code first) and, with print
// files asked for, that every code's drawing can be printed (else fails with "码文件 <page> 的图形无法画进
// 打印文件: " + why); writes the documents
// (the plan's number of them at once) and each document's print file after it (one per processor at once),
// then "所有码带段处理完成" and the time taken. Every document started runs to its end or its failure; then
// the failures are thrown: one alone as it is, several as one GeneralFailure with each message on a line,
// followed by the print files left unwritten because their documents failed. Any failure, of the planning
// included, is first written as "生成码带时发生错误: " + message. A plan without documents fails with
// "所选区间没有可生成的码带内容". Once `stop` is requested, documents and print files not yet started are
// dropped, running ones end at their next look at the stop (within a thousand cells, a page or a code page)
// without leaving a file, and GenerationStopped is thrown. A file appears only once it is complete; an
// earlier file of the same name stays as it was when its replacement fails or is stopped.
void create_html_with_qrcodes(const std::function<GenerationPlan()>& plan_documents,
                              const GenerationOptions& options, std::stop_token stop = {});

}  // namespace tape
