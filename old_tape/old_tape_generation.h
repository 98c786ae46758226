// The old-tape generation: the code book grows with the tape (the smallest book whose rows reach the
// code-book end), every distinct code's processed drawing is prepared once per process through a shared
// cache, and one tape document is written. Generations may run at the same time; they share only the cache.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "generation.h"
#include "tape_range.h"

namespace tape::old_tape {

// Processed drawings by code folder and code number, for the life of the process: never evicted, never
// refreshed (a page changed on disk keeps its first drawing until restart). Each lookup and each store holds
// the lock only for itself, so two threads may process the same code at once; the later store replaces an
// identical drawing. Thread-safe.
class DrawingCache {
 public:
  [[nodiscard]] std::shared_ptr<const std::string> find(const std::filesystem::path& code_folder,
                                                        std::int64_t code) const;
  void store(const std::filesystem::path& code_folder, std::int64_t code,
             std::shared_ptr<const std::string> drawing);
  [[nodiscard]] std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  // Guarded by mutex_: folder text -> code -> drawing.
  std::unordered_map<std::string, std::unordered_map<std::int64_t, std::shared_ptr<const std::string>>>
      entries_;
};

// The process-wide cache.
[[nodiscard]] DrawingCache& _processed_svg_cache();

// The cached drawing of a code, or the code's page processed now and then cached. Throws GeneralFailure for a
// page that is missing, unreadable, not UTF-8 or does not hold exactly one drawing; nothing is cached then.
[[nodiscard]] std::shared_ptr<const std::string> get_processed_svg(const std::filesystem::path& code_folder,
                                                                   std::int64_t code);

// The layout of an old-tape document of `length` columns whose request starts at `start` metres: labels from
// the start's label base, ticks up to the exact quotient of the frame width by the tick interval. Throws
// GeneralFailure when the start has no label.
[[nodiscard]] DocumentLayout document_layout(std::int64_t length, double start);

// The one document of the old tape of `request`, for `output`: its code book sized from request.book_end,
// its columns cut from the book's rows, every drawing prepared once through the process-wide cache (on a
// pool, before the document is written). None when the request holds no column. Throws GeneralFailure when a
// metre value has no column, "终点过长，缺少码文件 imN.html" when the page of the book's size N is missing,
// and when the request lies outside the book. Preparing throws what get_processed_svg throws.
[[nodiscard]] GenerationPlan tape_documents(const std::filesystem::path& output, const TapeRange& request,
                                            const std::filesystem::path& code_folder);

}  // namespace tape::old_tape
