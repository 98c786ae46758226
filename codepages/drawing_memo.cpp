/*
 * Keeps finished drawings in a list that owns the entries, found through a hash index of iterators
 * into it. A miss is processed unlocked, then looked up again before it is stored. List, index and
 * byte total change together, so the `_locked` helpers need the mutex held. A hit does not move
 * its entry, so eviction follows storing order, not last use.
 */
#include "drawing_memo.h"

#include <functional>
#include <iterator>
#include <utility>

namespace tape {

namespace {

[[nodiscard]] std::size_t entry_bytes(std::string_view page_bytes, const ProcessedDrawing& drawing) {
  return page_bytes.size() + drawing.markup.size();
}

[[nodiscard]] std::uint64_t standard_hash(std::string_view page_bytes) {
  return std::hash<std::string_view>{}(page_bytes);
}

}  // namespace

DrawingMemo::DrawingMemo(std::size_t capacity_bytes, Hasher hasher)
    : capacity_bytes_(capacity_bytes), hasher_(hasher ? hasher : &standard_hash) {}

std::shared_ptr<const ProcessedDrawing> DrawingMemo::process(std::string_view page_bytes) {
  const std::uint64_t hash = hasher_(page_bytes);
  {
    const std::lock_guard lock(mutex_);
    if (auto found = find_locked(hash, page_bytes)) return found;
  }
  auto drawing = std::make_shared<const ProcessedDrawing>(process_single_drawing_page(page_bytes));
  const std::size_t size = entry_bytes(page_bytes, *drawing);
  // Also lets the eviction loop below end: at the latest, an empty list leaves held_bytes_ at 0
  // and the entry fits.
  if (size > capacity_bytes_) return drawing;
  Entry entry{hash, std::string(page_bytes), drawing};
  const std::lock_guard lock(mutex_);
  if (auto found = find_locked(hash, page_bytes)) return found;
  while (held_bytes_ + size > capacity_bytes_) evict_oldest_locked();
  entries_.push_back(std::move(entry));
  index_.emplace(hash, std::prev(entries_.end()));
  held_bytes_ += size;
  return drawing;
}

std::size_t DrawingMemo::held_bytes() const {
  const std::lock_guard lock(mutex_);
  return held_bytes_;
}

// Equal hashes prove nothing; only the full comparison of the bytes makes a hit.
std::shared_ptr<const ProcessedDrawing> DrawingMemo::find_locked(std::uint64_t hash,
                                                                 std::string_view page_bytes) const {
  const auto [first, last] = index_.equal_range(hash);
  for (auto it = first; it != last; ++it) {
    if (it->second->page_bytes == page_bytes) return it->second->drawing;
  }
  return nullptr;
}

void DrawingMemo::evict_oldest_locked() {
  const EntryList::iterator oldest = entries_.begin();
  const auto [first, last] = index_.equal_range(oldest->hash);
  // Colliding pages share this hash; erasing by key would leave the others in the list but
  // unfindable.
  for (auto it = first; it != last; ++it) {
    if (it->second == oldest) {
      index_.erase(it);
      break;
    }
  }
  // Must come before pop_front, which destroys the entry being measured.
  held_bytes_ -= entry_bytes(oldest->page_bytes, *oldest->drawing);
  entries_.pop_front();
}

}  // namespace tape
