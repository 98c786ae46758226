/*
 * Plans the single document of an old tape and supplies its drawings. tape_documents turns metres
 * into column indices, sizes the book, cuts the columns and returns a plan whose callbacks do the
 * page work later. The plan's prepare step fills the process-wide cache from a pool; drawing_of
 * then reads through the same cache, and processes a page itself if it is not there. A stop
 * request is noticed as each preparing task begins.
 */
#include "old_tape_generation.h"

#include <future>
#include <thread>
#include <vector>

#include "code_pipeline.h"
#include "failures.h"
#include "file_system.h"
#include "old_tape_text.h"
#include "tape_arithmetic.h"
#include "worker_pool.h"

namespace tape::old_tape {

namespace {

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
    // The folder and the stop token are captured by reference, so no task may outlive this call;
    // the code is copied because the loop variable changes.
    tasks.push_back(pool.submit([&code_folder, code, &stop] {
      throw_if_stopped(stop);
      (void)get_processed_svg(code_folder, code);
    }));
  }
  for (std::future<void>& task : tasks) {
    try {
      task.get();
    } catch (...) {
      // Pending tasks go first, so that shutdown waits only for the running ones. Both must happen
      // before the rethrow, while the references held by the tasks are still valid.
      pool.drop_pending();
      pool.shutdown();
      throw;
    }
  }
  pool.shutdown();
}

}  // namespace

// Looks up without operator[], so a miss adds no empty folder entry. The returned pointer shares
// ownership and stays valid after the lock is released.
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

// Counts drawings over all folders, so one code cached from two folders counts twice.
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
  const std::shared_ptr<const ProcessedDrawing> processed =
      code_page_drawing(code_page_path(code_folder, code));
  // Points at the markup but shares ownership of the whole ProcessedDrawing, which avoids copying
  // the text and keeps its owner alive as long as the cache or a caller holds it.
  std::shared_ptr<const std::string> drawing(processed, &processed->markup);
  cache.store(code_folder, code, drawing);
  return drawing;
}

DocumentLayout document_layout(std::int64_t length, double start) {
  return DocumentLayout{length, label_base(start), last_tick_by_quotient(length)};
}

GenerationPlan tape_documents(const std::filesystem::path& output, const TapeRange& request,
                              const std::filesystem::path& code_folder) {
  const std::int64_t start_index = column_index(request.start);
  const std::int64_t end_index = column_index(request.end);
  // The end column is exclusive: 3.0 to 4.25 m gives columns 150 to 212, so 62 columns. Metres
  // that differ can still share a column: 0.02 and 0.03 both give 1, and the empty plan is
  // returned before any page is looked for.
  const std::int64_t length = end_index - start_index;
  if (length <= 0) return {};
  const std::int64_t book_size = codebook_size_for_end(request.book_end);
  // Only the page numbered like the book size is looked for here; another missing page surfaces
  // when the drawings are prepared.
  if (!entry_exists(code_page_path(code_folder, book_size))) {
    throw GeneralFailure(book_page_missing_text(book_size));
  }
  // A request checked by the windows always lies inside its book; a direct caller might not.
  if (start_index < 0 || end_index > row_length(book_size)) {
    throw GeneralFailure(outside_book_text(book_size));
  }

  GenerationPlan plan;
  plan.documents.push_back(PlannedDocument{output, document_layout(length, request.start),
                                           code_rows_slice(book_size, start_index, length), ""});
  // The callbacks copy the folder because they run after this call has returned, when the
  // reference may be gone.
  plan.drawing_of = [code_folder](std::int32_t code) { return get_processed_svg(code_folder, code); };
  plan.page_of = [code_folder](std::int32_t code) { return code_page_path(code_folder, code); };
  plan.cell_drawings = CellDrawings::per_code;
  // The distinct codes are taken now, from the document added above, and kept in the callback, so
  // preparing does not depend on the plan object.
  plan.prepare = [code_folder, codes = distinct_codes(plan.documents.front().columns)](std::stop_token stop) {
    preload(codes, code_folder, stop);
  };
  return plan;
}

}  // namespace tape::old_tape
