#include "old_tape_generation.h"

#include <chrono>
#include <cmath>
#include <future>
#include <thread>
#include <vector>

#include "code_pipeline.h"
#include "failures.h"
#include "file_system.h"
#include "number_text.h"
#include "print_file.h"
#include "progress_log.h"
#include "tape_arithmetic.h"
#include "tape_document.h"
#include "worker_pool.h"

namespace tape::old_tape {

namespace {

// Columns written between two looks at the stop request.
constexpr std::int64_t STOP_CHECK_COLUMNS = 1024;

void throw_if_stopped(const std::stop_token& stop) {
  if (stop.stop_requested()) throw GenerationStopped();
}

// Prepares every needed drawing on a pool. Waits in submission order; at the first failure the tasks not yet
// started are dropped, the running ones awaited, and that failure thrown.
void preload(const std::vector<std::int32_t>& codes, const std::filesystem::path& code_folder,
             const std::stop_token& stop) {
  WorkerPool pool(pool_workers(std::thread::hardware_concurrency(), 1));
  std::vector<std::future<void>> tasks;
  tasks.reserve(codes.size());
  for (const std::int32_t code : codes) {
    tasks.push_back(pool.submit([&code_folder, code, &stop] {
      throw_if_stopped(stop);
      (void)get_processed_svg(code_folder, code);
    }));
  }
  for (std::future<void>& task : tasks) {
    try {
      task.get();
    } catch (...) {
      pool.drop_pending();
      pool.shutdown();
      throw;
    }
  }
  pool.shutdown();
}

void generate(const std::filesystem::path& output, const TapeRange& request,
              const std::filesystem::path& code_folder, const GenerationOptions& options,
              const std::stop_token& stop) {
  const std::int64_t start_index = column_index(request.start);
  const std::int64_t end_index = column_index(request.end);
  const std::int64_t length = end_index - start_index;
  if (length <= 0) throw GeneralFailure("所选区间没有可生成的码带内容");
  const std::int64_t book_size = codebook_size_for_end(request.book_end);
  if (!entry_exists(code_page_path(code_folder, book_size))) {
    throw GeneralFailure("终点过长，缺少码文件 im" + std::to_string(book_size) + ".html");
  }
  // A request checked by the windows always lies inside its book; a direct caller might not.
  if (start_index < 0 || end_index > row_length(book_size)) {
    throw GeneralFailure("码带区间超出码本 " + std::to_string(book_size) + " 的范围");
  }
  const CodeRows columns = code_rows_slice(book_size, start_index, length);

  const auto started = std::chrono::steady_clock::now();
  log_line("开始处理,请稍等...");

  // Every cell once for the document, and once more for its print file.
  if (options.progress) options.progress->add_work((options.print_paper ? 4 : 2) * length);
  const std::vector<std::int32_t> needed = distinct_codes(columns);
  preload(needed, code_folder, stop);
  std::vector<std::shared_ptr<const std::string>> drawing_of(static_cast<std::size_t>(book_size) + 1);
  for (const std::int32_t code : needed) drawing_of[code] = get_processed_svg(code_folder, code);

  const DocumentLayout layout{length, request.start, 1, TickRule::old_tape};
  write_tape_document(output, layout, [&](DocumentSink& sink) {
    CellCounter cells(options.progress);
    for (const auto* row : {&columns.row1, &columns.row2}) {
      for (std::size_t c = 0; c < row->size(); ++c) {
        if (c % STOP_CHECK_COLUMNS == 0) throw_if_stopped(stop);
        // The drawings stay in drawing_of until the document is written.
        sink.write_lasting(*drawing_of[(*row)[c]]);
        cells.add();
      }
    }
  });
  if (options.print_paper) {
    print::write_print_file(
        output, layout, columns, [&drawing_of](std::int32_t code) { return drawing_of.at(code); },
        *options.print_paper, options.progress, stop);
  }

  log_line("所有码带段处理完成");
  const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - started;
  log_line("段落处理执行耗时: " + fixed_text(elapsed.count(), 4) + " 毫秒");
}

}  // namespace

std::shared_ptr<const std::string> DrawingCache::find(const std::filesystem::path& code_folder,
                                                      std::int64_t code) const {
  const std::lock_guard lock(mutex_);
  const auto folder = entries_.find(path_text(code_folder));
  if (folder == entries_.end()) return nullptr;
  const auto entry = folder->second.find(code);
  return entry == folder->second.end() ? nullptr : entry->second;
}

void DrawingCache::store(const std::filesystem::path& code_folder, std::int64_t code,
                         std::shared_ptr<const std::string> drawing) {
  const std::lock_guard lock(mutex_);
  entries_[path_text(code_folder)][code] = std::move(drawing);
}

std::size_t DrawingCache::size() const {
  const std::lock_guard lock(mutex_);
  std::size_t total = 0;
  for (const auto& folder : entries_) total += folder.second.size();
  return total;
}

DrawingCache& _processed_svg_cache() {
  static DrawingCache cache;
  return cache;
}

std::shared_ptr<const std::string> get_processed_svg(const std::filesystem::path& code_folder,
                                                     std::int64_t code) {
  DrawingCache& cache = _processed_svg_cache();
  if (auto cached = cache.find(code_folder, code)) return cached;
  auto drawing = std::make_shared<const std::string>(process_code_checked(code_folder, code));
  cache.store(code_folder, code, drawing);
  return drawing;
}

void create_html_with_qrcodes(const std::filesystem::path& output, const TapeRange& request,
                              const std::filesystem::path& code_folder, const GenerationOptions& options,
                              std::stop_token stop) {
  log_generation_failure([&] { generate(output, request, code_folder, options, stop); });
}

}  // namespace tape::old_tape
