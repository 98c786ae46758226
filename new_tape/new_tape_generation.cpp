#include "new_tape_generation.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <future>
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
struct PageSource {
  std::vector<std::filesystem::path> page_of;  // by code number
  DrawingMemo memo;
};

// Renders one segment, and its print file when a paper is chosen. Every cell's page is read afresh; the memo hands
// back the drawing that processing those exact bytes gives, so a page changed on disk during the generation is
// processed again. A stop leaves the segment's document whole and ends its print file between pages.
void process_segment(const Segment& segment, const CodeRows& rows, const std::filesystem::path& output,
                     const TapeRange& request, PageSource& pages, const GenerationOptions& options,
                     const std::stop_token& stop) {
  const auto first = static_cast<std::size_t>(segment.first_column);
  const auto end = static_cast<std::size_t>(segment.end_column);
  const std::filesystem::path document = segment_path(output, segment.number);
  const DocumentLayout layout{segment.end_column - segment.first_column, request.start, segment.number,
                              TickRule::new_tape};
  write_tape_document(document, layout,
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
  if (options.print_paper) {
    CodeRows columns;
    columns.row1.assign(rows.row1.begin() + segment.first_column, rows.row1.begin() + segment.end_column);
    columns.row2.assign(rows.row2.begin() + segment.first_column, rows.row2.begin() + segment.end_column);
    // Each code's page is read once more, for the drawing of all its cells in the print file.
    const auto drawing_of = [&pages](std::int32_t code) {
      const std::filesystem::path& page = pages.page_of[code];
      const std::shared_ptr<const ProcessedDrawing> drawing = pages.memo.process(read_file(page));
      require_one_drawing(*drawing, page);
      return std::shared_ptr<const std::string>(drawing, &drawing->markup);
    };
    print::write_print_file(document, layout, columns, drawing_of, *options.print_paper, options.progress,
                            stop);
  }
  log_line("码带段" + std::to_string(segment.number) + "处理完成");
}

void generate(const std::filesystem::path& output, const TapeRange& request, const std::filesystem::path& code_folder,
              const GenerationOptions& options, const std::stop_token& stop) {
  const CodeRows rows = build_code_rows(NEW_TAPE_BOOK_SIZE);
  const std::int64_t start_column = column_index(request.start);
  const std::int64_t end_column = std::min<std::int64_t>(column_index(request.end), row_length(NEW_TAPE_BOOK_SIZE));
  if (start_column < 0 || end_column <= start_column) throw GeneralFailure("所选区间没有可生成的码带内容");
  const std::vector<Segment> segments = split_segments(start_column, end_column);
  // Every cell once for its document, and once more for the document's print file.
  if (options.progress) options.progress->add_work((options.print_paper ? 4 : 2) * (end_column - start_column));

  const auto started = std::chrono::steady_clock::now();
  log_line("开始处理,请稍等...");

  PageSource pages;
  pages.page_of.resize(static_cast<std::size_t>(NEW_TAPE_BOOK_SIZE) + 1);
  for (std::int32_t code = 1; code <= NEW_TAPE_BOOK_SIZE; ++code) pages.page_of[code] = code_page_path(code_folder, code);

  WorkerPool pool(pool_workers(std::thread::hardware_concurrency(), 2));
  std::vector<std::future<void>> tasks;
  tasks.reserve(segments.size());
  for (const Segment& segment : segments) {
    tasks.push_back(pool.submit([&, segment] { process_segment(segment, rows, output, request, pages, options, stop); }));
  }
  {
    // Closing the window drops the segments not yet started; the running ones finish and keep their documents.
    const std::stop_callback drop_on_stop(stop, [&pool] { pool.drop_pending(); });
    std::exception_ptr first_failure;
    for (std::future<void>& task : tasks) {
      try {
        task.get();
      } catch (const std::future_error&) {
        // dropped after a stop request
      } catch (...) {
        if (!first_failure) first_failure = std::current_exception();
      }
    }
    pool.shutdown();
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
  std::string name = path_text(output.filename());
  constexpr std::string_view extension = ".html";
  const bool has_extension = name.size() >= extension.size() && name.ends_with(extension);
  const std::string stem = has_extension ? name.substr(0, name.size() - extension.size()) : name;
  return output.parent_path() / path_from_utf8(stem + "_part" + std::to_string(segment) + std::string(extension));
}

void create_html_with_qrcodes(const std::filesystem::path& output, const TapeRange& request,
                              const std::filesystem::path& code_folder, const GenerationOptions& options,
                              std::stop_token stop) {
  log_generation_failure([&] { generate(output, request, code_folder, options, stop); });
}

}  // namespace tape::new_tape
