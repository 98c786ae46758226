/*
 * Hands out a function that processes a code's page on first request and remembers the drawing.
 */
#include "page_drawings.h"

#include <memory>
#include <string>
#include <unordered_map>

#include "code_pipeline.h"

namespace tape::testing_support {

DrawingSource processed_drawings(const std::filesystem::path& folder) {
  auto cache = std::make_shared<std::unordered_map<std::int32_t, std::shared_ptr<const std::string>>>();
  return [folder, cache](std::int32_t code) {
    // If processing throws, the entry stays null and the next call tries again.
    auto& drawing = (*cache)[code];
    if (!drawing) drawing = std::make_shared<const std::string>(process_code_checked(folder, code));
    return drawing;
  };
}

}  // namespace tape::testing_support
