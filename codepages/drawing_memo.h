// Processed drawings remembered by the exact bytes of the page they came from. Processing is a pure function
// of those bytes, so a drawing found here is exactly what processing the bytes again would give, and a page
// changed on disk is simply a new key. Bounded in memory: the oldest entries make room for new ones.
// Thread-safe; the lock is held only for a lookup or a store, never while a page is processed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "code_pipeline.h"

namespace tape {

class DrawingMemo {
 public:
  // Room for the pages and drawings of every code several times over; a tape never comes near it.
  static constexpr std::size_t DEFAULT_CAPACITY_BYTES = 64 << 20;

  // Hashes page bytes to pick the entries worth a full comparison.
  using Hasher = std::uint64_t (*)(std::string_view page_bytes);

  // `capacity_bytes` bounds the page bytes plus drawing markup held at once. The hasher can be swapped so
  // that a test can make every page collide; the default is std::hash.
  explicit DrawingMemo(std::size_t capacity_bytes = DEFAULT_CAPACITY_BYTES, Hasher hasher = nullptr);

  DrawingMemo(const DrawingMemo&) = delete;
  DrawingMemo& operator=(const DrawingMemo&) = delete;

  // process_single_drawing_page(page_bytes), from the memo when it holds these exact bytes, otherwise
  // processed now and remembered (unless the entry alone exceeds the capacity). Throws what processing
  // throws; a failure is not remembered. Two threads may process the same new bytes at once; the first store
  // wins.
  [[nodiscard]] std::shared_ptr<const ProcessedDrawing> process(std::string_view page_bytes);

  // The page bytes plus drawing markup held now; at most the capacity.
  [[nodiscard]] std::size_t held_bytes() const;

 private:
  struct Entry {
    std::uint64_t hash;
    std::string page_bytes;
    std::shared_ptr<const ProcessedDrawing> drawing;
  };
  using EntryList = std::list<Entry>;

  [[nodiscard]] std::shared_ptr<const ProcessedDrawing> find_locked(std::uint64_t hash,
                                                                    std::string_view page_bytes) const;
  void evict_oldest_locked();

  const std::size_t capacity_bytes_;
  const Hasher hasher_;

  mutable std::mutex mutex_;
  // Guarded by mutex_: entries oldest first, indexed by the hash of their page bytes, and their total size.
  EntryList entries_;
  std::unordered_multimap<std::uint64_t, EntryList::iterator> index_;
  std::size_t held_bytes_ = 0;
};

}  // namespace tape
