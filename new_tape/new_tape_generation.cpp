#include "new_tape_generation.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "code_pipeline.h"
#include "drawing_memo.h"
#include "failures.h"
#include "file_system.h"
#include "number_text.h"
#include "print_file.h"
#include "progress_log.h"
#include "tape_arithmetic.h"
#include "tape_document.h"
#include "worker_pool.h"

namespace tape::new_tape {

namespace {

// What the segments share besides the rows: each code's page path, made once, and the page memo.
DocumentLayout segment_layout(const Segment& segment, const TapeRange& request) {
  return DocumentLayout{segment.end_column - segment.first_column, request.start, segment.number,
                        TickRule::new_tape};
}

struct PageSource {
  std::vector<std::filesystem::path> page_of;  // by code number
  DrawingMemo memo;
};

// Renders one segment. Every cell's page is read afresh; the memo hands back the drawing that processing
// those exact bytes gives, so a page changed on disk during the generation is processed again.
void process_segment(const Segment& segment, const CodeRows& rows, const std::filesystem::path& output,
                     const TapeRange& request, PageSource& pages, const GenerationOptions& options) {
  const auto first = static_cast<std::size_t>(segment.first_column);
  const auto end = static_cast<std::size_t>(segment.end_column);
  write_tape_document(segment_path(output, segment.number), segment_layout(segment, request),
                      [&](DocumentSink& sink) {
                        CellCounter cells(options.progress);
                        for (const auto* row : {&rows.row1, &rows.row2}) {
                          for (std::size_t c = first; c < end; ++c) {
                            const std::filesystem::path& page = pages.page_of[(*row)[c]];
                            const auto drawing = pages.memo.process(read_file(page));
                            require_one_drawing(*drawing, page);
                            sink.write(drawing->markup);
                            cells.add();
                          }
                        }
                      });
  log_line("码带段" + std::to_string(segment.number) + "处理完成");
}

// Writes the print file of a segment's document. Each code's page is read once more, for the drawing of all
// its cells. A stop ends it between pages, leaving no print file.
void print_segment(const Segment& segment, const CodeRows& rows, const std::filesystem::path& output,
                   const TapeRange& request, PageSource& pages, const GenerationOptions& options,
                   const std::stop_token& stop) {
  CodeRows columns;
  columns.row1.assign(rows.row1.begin() + segment.first_column, rows.row1.begin() + segment.end_column);
  columns.row2.assign(rows.row2.begin() + segment.first_column, rows.row2.begin() + segment.end_column);
  const auto drawing_of = [&pages](std::int32_t code) {
    const std::filesystem::path& page = pages.page_of[code];
    const std::shared_ptr<const ProcessedDrawing> drawing = pages.memo.process(read_file(page));
    require_one_drawing(*drawing, page);
    return std::shared_ptr<const std::string>(drawing, &drawing->markup);
  };
  print::write_print_file(segment_path(output, segment.number), segment_layout(segment, request), columns,
                          drawing_of, *options.print_paper, options.progress, stop);
}

void generate(const std::filesystem::path& output, const TapeRange& request,
              const std::filesystem::path& code_folder, const GenerationOptions& options,
              const std::stop_token& stop) {
  const CodeRows rows = build_code_rows(NEW_TAPE_BOOK_SIZE);
  const std::int64_t start_column = column_index(request.start);
  const std::int64_t end_column =
      std::min<std::int64_t>(column_index(request.end), row_length(NEW_TAPE_BOOK_SIZE));
  if (start_column < 0 || end_column <= start_column) throw GeneralFailure("所选区间没有可生成的码带内容");
  const std::vector<Segment> segments = split_segments(start_column, end_column);
  // Every cell once for its document, and once more for the document's print file.
  if (options.progress)
    options.progress->add_work((options.print_paper ? 4 : 2) * (end_column - start_column));

  const auto started = std::chrono::steady_clock::now();
  log_line("开始处理,请稍等...");

  PageSource pages;
  pages.page_of.resize(static_cast<std::size_t>(NEW_TAPE_BOOK_SIZE) + 1);
  for (std::int32_t code = 1; code <= NEW_TAPE_BOOK_SIZE; ++code)
    pages.page_of[code] = code_page_path(code_folder, code);

  const unsigned processors = std::thread::hardware_concurrency();
  WorkerPool pool(pool_workers(processors, 2));
  // Print files are drawn on a pool of their own, one thread per processor: drawing them gains nothing from
  // more threads than processors, and each thread draws every distinct code drawing once for itself.
  std::optional<WorkerPool> print_pool;
  if (options.print_paper) print_pool.emplace(pool_workers(processors, 1));
  std::vector<std::future<void>> tasks;
  // Segment k's print task, handed over by its segment task before that one ends.
  std::vector<std::future<void>> print_tasks(segments.size());
  tasks.reserve(segments.size());
  for (std::size_t k = 0; k < segments.size(); ++k) {
    tasks.push_back(pool.submit([&, k] {
      process_segment(segments[k], rows, output, request, pages, options);
      if (print_pool && !stop.stop_requested()) {
        print_tasks[k] = print_pool->submit(
            [&, k] { print_segment(segments[k], rows, output, request, pages, options, stop); });
      }
    }));
  }
  {
    // Closing the window drops the segments and print files not yet started; the running segments finish and
    // keep their documents, and the running print files end at their next page.
    const std::stop_callback drop_on_stop(stop, [&pool, &print_pool] {
      pool.drop_pending();
      if (print_pool) print_pool->drop_pending();
    });
    std::exception_ptr first_failure;
    const auto wait_for = [&first_failure](std::future<void>& task) {
      try {
        task.get();
      } catch (const std::future_error&) {
        // dropped after a stop request
      } catch (...) {
        if (!first_failure) first_failure = std::current_exception();
      }
    };
    for (std::size_t k = 0; k < segments.size(); ++k) {
      wait_for(tasks[k]);
      if (print_tasks[k].valid()) wait_for(print_tasks[k]);
    }
    pool.shutdown();
    if (print_pool) print_pool->shutdown();
    if (stop.stop_requested()) throw GenerationStopped();
    if (first_failure) std::rethrow_exception(first_failure);
  }

  log_line("所有码带段处理完成");
  const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - started;
  log_line("段落处理执行耗时: " + fixed_text(elapsed.count(), 4) + " 毫秒");
}

}  // namespace

std::vector<Segment> split_segments(std::int64_t start_column, std::int64_t end_column) {
  std::vector<Segment> segments;
  for (std::int64_t first = start_column, k = 1; first < end_column; first += SEGMENT_COLUMNS, ++k) {
    segments.push_back({k, first, std::min(first + SEGMENT_COLUMNS, end_column)});
  }
  return segments;
}

std::filesystem::path segment_path(const std::filesystem::path& output, std::int64_t segment) {
  if (segment == 1) return output;
  return beside_document(output, "_part" + std::to_string(segment) + ".html");
}

void create_html_with_qrcodes(const std::filesystem::path& output, const TapeRange& request,
                              const std::filesystem::path& code_folder, const GenerationOptions& options,
                              std::stop_token stop) {
  log_generation_failure([&] { generate(output, request, code_folder, options, stop); });
}

}  // namespace tape::new_tape
