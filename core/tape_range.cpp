#include "tape_range.h"

#include "file_system.h"
#include "number_text.h"

namespace tape {

std::string tape_file_name(double start, double end) {
  return shortest_text(start) + "_" + shortest_text(end) + ".html";
}

std::filesystem::path print_file_path(const std::filesystem::path& document) {
  constexpr std::string_view extension = ".html";
  std::string name = path_text(document.filename());
  if (name.ends_with(extension)) name.resize(name.size() - extension.size());
  return document.parent_path() / path_from_utf8(name + ".pdf");
}

}  // namespace tape
