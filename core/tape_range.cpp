/*
 * Turns a stretch's metres into display text with at most two decimals and into file names in
 * shortest form, and derives the paths of files that sit beside a document.
 */
#include "tape_range.h"

#include "file_system.h"
#include "number_text.h"

namespace tape {

std::string metres_as_typed(double metres) {
  // The decimal point ends the loop, so a whole number keeps its own zeros: "4800.00" becomes
  // "4800." and then "4800".
  std::string text = fixed_text(metres, 2);
  while (text.ends_with('0')) text.pop_back();
  if (text.ends_with('.')) text.pop_back();
  // A tiny negative such as -0.001 rounds to "-0.00", which the trimming leaves as "-0".
  if (text == "-0") text = "0";
  return text;
}

std::string stretch_text(double start, double end) {
  return metres_as_typed(start) + "–" + metres_as_typed(end) + " m";
}

std::string tape_file_name(double start, double end) {
  return shortest_text(start) + "_" + shortest_text(end) + ".html";
}

std::filesystem::path beside_document(const std::filesystem::path& document, std::string_view suffix) {
  constexpr std::string_view extension = ".html";
  std::string name = path_text(document.filename());
  if (name.ends_with(extension)) name.resize(name.size() - extension.size());
  return document.parent_path() / path_from_utf8(name + std::string(suffix));
}

std::filesystem::path print_file_path(const std::filesystem::path& document) {
  return beside_document(document, ".pdf");
}

}  // namespace tape
