#include "generation.h"

#include <chrono>
#include <exception>
#include <future>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "console.h"
#include "core_text.h"
#include "failure_text.h"
#include "failures.h"
#include "file_system.h"
#include "number_text.h"
#include "tape_range.h"
#include "worker_pool.h"

namespace tape {

namespace {

// Cells written between two looks at the stop request.
constexpr std::size_t STOP_CHECK_CELLS = 1024;

void throw_if_stopped(const std::stop_token& stop) {
  if (stop.stop_requested()) throw GenerationStopped();
}

std::int64_t cells_of(const std::vector<PlannedDocument>& documents) {
  std::int64_t cells = 0;
  for (const PlannedDocument& document : documents) cells += 2 * document.layout.length;
  return cells;
}

// Writes one document's HTML.
void process_segment(const PlannedDocument& document, const GenerationPlan& plan,
                     const GenerationOptions& options, const std::stop_token& stop) {
  const std::vector<const std::vector<std::int32_t>*> rows{&document.columns.row1, &document.columns.row2};
  // Each distinct code's drawing, held until the document is written, so that the file can take the
  // drawings without copying them.
  std::vector<std::shared_ptr<const std::string>> kept;
  if (plan.cell_drawings == CellDrawings::per_code) {
    for (const std::int32_t code : distinct_codes(document.columns)) {
      if (static_cast<std::size_t>(code) >= kept.size()) kept.resize(static_cast<std::size_t>(code) + 1);
      kept[static_cast<std::size_t>(code)] = plan.drawing_of(code);
    }
  }
  const auto write_drawings = [&](DocumentSink& sink) {
    CellCounter cells(options.progress, JobStep::documents);
    std::size_t written = 0;
    for (const auto* row : rows) {
      for (const std::int32_t code : *row) {
        if (written++ % STOP_CHECK_CELLS == 0) throw_if_stopped(stop);
        if (plan.cell_drawings == CellDrawings::per_code) {
          sink.write_lasting(*kept[static_cast<std::size_t>(code)]);
        } else {
          sink.write(*plan.drawing_of(code));
        }
        cells.add();
      }
    }
  };
  write_tape_document(document.path, document.layout, write_drawings, options.announce_files);
  if (!document.done_line.empty()) log_line(document.done_line);
}

// The codes of every document of the plan, each once, in increasing order.
std::vector<std::int32_t> plan_codes(const GenerationPlan& plan) {
  std::vector<bool> seen;
  for (const PlannedDocument& document : plan.documents) {
    for (const std::int32_t code : distinct_codes(document.columns)) {
      const auto at = static_cast<std::size_t>(code);
      if (at >= seen.size()) seen.resize(at + 1, false);
      seen[at] = true;
    }
  }
  std::vector<std::int32_t> codes;
  for (std::size_t code = 0; code < seen.size(); ++code) {
    if (seen[code]) codes.push_back(static_cast<std::int32_t>(code));
  }
  return codes;
}

std::string page_name(const GenerationPlan& plan, std::int32_t code) {
  return plan.page_of ? path_text(plan.page_of(code).filename()) : code_text(code);
}

// Refuses the run before anything is written when two codes of the tape would print the same drawing (a code
// page copied over another): two columns could then carry the same codes, and a machine reading the tape
// would stand at two places at once. With print files, also when a drawing they need cannot be drawn.
void check_drawings(const GenerationPlan& plan, const PrintFiles* print_files, const std::stop_token& stop) {
  // Each drawing held while it is compared, so that the views stay valid.
  std::vector<std::shared_ptr<const std::string>> held;
  std::unordered_map<std::string_view, std::int32_t> code_of_drawing;
  const std::vector<std::int32_t> codes = plan_codes(plan);
  held.reserve(codes.size());
  code_of_drawing.reserve(codes.size());
  for (const std::int32_t code : codes) {
    throw_if_stopped(stop);
    std::shared_ptr<const std::string> drawing;
    try {
      drawing = plan.drawing_of(code);
    } catch (...) {
      // Without print files a page that cannot be read fails only the documents that show it, as they are
      // written; the others are still made.
      if (print_files != nullptr) throw;
      continue;
    }
    if (print_files != nullptr) {
      const std::optional<std::string> refusal =
          drawing ? print_files->drawing_refusal(*drawing) : std::optional<std::string>(NO_DRAWING_TEXT);
      if (refusal) {
        throw GeneralFailure(unprintable_drawing_text(
            plan.page_of ? path_text(plan.page_of(code)) : code_text(code), *refusal));
      }
    }
    if (!drawing) continue;
    const auto [earlier, fresh] = code_of_drawing.emplace(*drawing, code);
    if (!fresh)
      throw GeneralFailure(same_drawing_text(page_name(plan, earlier->second), page_name(plan, code)));
    held.push_back(std::move(drawing));
  }
}

// What went wrong with one document: its own failure or its print file's.
struct DocumentFailure {
  std::size_t document;
  std::exception_ptr failure;
  bool print_file;
};

// One failure alone as it is; several, or a document that failed before its print file was written, as one
// GeneralFailure that tells them all.
[[noreturn]] void throw_failures(const std::vector<DocumentFailure>& failures, const GenerationPlan& plan,
                                 bool printing) {
  std::vector<std::string> unwritten_print_files;
  if (printing) {
    for (const DocumentFailure& failure : failures) {
      if (!failure.print_file) {
        unwritten_print_files.push_back(path_text(print_file_path(plan.documents[failure.document].path)));
      }
    }
  }
  if (failures.size() == 1 && unwritten_print_files.empty()) std::rethrow_exception(failures.front().failure);
  std::string text;
  for (const DocumentFailure& failure : failures) {
    if (!text.empty()) text += '\n';
    try {
      std::rethrow_exception(failure.failure);
    } catch (const std::exception& e) {
      text += e.what();
    } catch (...) {
      text += UNKNOWN_FAILURE_TEXT;
    }
  }
  if (!unwritten_print_files.empty()) {
    text += '\n';
    text += UNWRITTEN_PRINT_FILES_TEXT;
    for (const std::string& path : unwritten_print_files) text += ' ' + path;
  }
  throw GeneralFailure(text);
}

void write_documents(const GenerationPlan& plan, const GenerationOptions& options,
                     const std::stop_token& stop) {
  const std::vector<PlannedDocument>& documents = plan.documents;
  const unsigned processors = std::thread::hardware_concurrency();
  WorkerPool pool(std::max<std::size_t>(1, plan.document_workers));
  // Print files are drawn on a pool of their own, one thread per processor: drawing them gains nothing from
  // more threads than processors, and each thread draws every distinct code drawing once for itself.
  std::optional<WorkerPool> print_pool;
  if (options.print_files) print_pool.emplace(pool_workers(processors, 1));
  std::vector<std::future<void>> tasks;
  // Document k's print task, handed over by its document task before that one ends.
  std::vector<std::future<void>> print_tasks(documents.size());
  tasks.reserve(documents.size());
  for (std::size_t k = 0; k < documents.size(); ++k) {
    tasks.push_back(pool.submit([&, k] {
      process_segment(documents[k], plan, options, stop);
      if (print_pool && !stop.stop_requested()) {
        print_tasks[k] = print_pool->submit([&, k] { options.print_files->write(plan, k, options, stop); });
      }
    }));
  }
  const std::stop_callback drop_on_stop(stop, [&pool, &print_pool] {
    pool.drop_pending();
    if (print_pool) print_pool->drop_pending();
  });
  std::vector<DocumentFailure> failures;
  const auto wait_for = [&failures](std::future<void>& task, std::size_t document, bool print_file) {
    try {
      task.get();
    } catch (const std::future_error&) {
      // dropped after a stop request
    } catch (const GenerationStopped&) {
      // reported once, below
    } catch (...) {
      failures.push_back({document, std::current_exception(), print_file});
    }
  };
  for (std::size_t k = 0; k < documents.size(); ++k) {
    wait_for(tasks[k], k, false);
    if (print_tasks[k].valid()) wait_for(print_tasks[k], k, true);
  }
  pool.shutdown();
  if (print_pool) print_pool->shutdown();
  throw_if_stopped(stop);
  if (!failures.empty()) throw_failures(failures, plan, options.print_files != nullptr);
}

void generate(const std::function<GenerationPlan()>& plan_documents, const GenerationOptions& options,
              const std::stop_token& stop) {
  const GenerationPlan plan = plan_documents();
  if (plan.documents.empty()) throw GeneralFailure(NOTHING_TO_GENERATE_TEXT);
  // Every cell once for its document, and once more for the document's print file.
  if (options.progress) {
    options.progress->add_work(cells_of(plan.documents), JobStep::documents);
    if (options.print_files) options.progress->add_work(cells_of(plan.documents), JobStep::print_files);
  }

  const auto started = std::chrono::steady_clock::now();
  log_line(GENERATION_START_LINE);
  if (plan.prepare) plan.prepare(stop);
  check_drawings(plan, options.print_files.get(), stop);
  write_documents(plan, options, stop);

  log_line(GENERATION_DONE_LINE);
  const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - started;
  log_line(elapsed_line(elapsed.count()));
}

}  // namespace

void create_html_with_qrcodes(const std::function<GenerationPlan()>& plan_documents,
                              const GenerationOptions& options, std::stop_token stop) {
  try {
    generate(plan_documents, options, stop);
  } catch (const GenerationStopped&) {
    throw;
  } catch (const std::exception& e) {
    log_line(generation_failure_line(e));
    throw;
  }
}

}  // namespace tape
