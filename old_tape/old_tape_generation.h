// The old-tape generation: the code book grows with the tape (the smallest book whose rows reach the
// code-book end), every distinct code's processed drawing is prepared once per process through a shared
// cache, and one tape document is written. Generations may run at the same time; they share only the cache.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <unordered_map>

#include "tape_kind.h"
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

// Writes the old tape of `request` to `output`. Progress lines and any failure ("生成码带时发生错误: " +
// message) go to standard output; failures are then thrown on: GeneralFailure with the message the user sees.
// With a print paper in `options`, the document's print file is written after it; `options.progress` is told
// of every cell written. When `stop` is requested the generation ends early with GenerationStopped and writes
// nothing more. On any failure an earlier file at `output` or at its print file's place stays as it was.
void create_html_with_qrcodes(const std::filesystem::path& output, const TapeRange& request,
                              const std::filesystem::path& code_folder, const GenerationOptions& options = {},
                              std::stop_token stop = {});

}  // namespace tape::old_tape
