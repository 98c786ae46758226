/*
 * Builds throwaway folders of small numbered pages and reads facts back out of finished tape
 * documents with regular expressions. The patterns match the exact markup of a document, so a
 * change to its attributes or their order makes the readers return fewer matches, or -1 for the
 * length, instead of throwing.
 */
#include "code_folder.h"

#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace tape::testing_support {

namespace fs = std::filesystem;

// The process id keeps test programs running side by side apart, and the counter keeps folders of
// the same name apart within one program.
TempFolder::TempFolder(const std::string& name) {
  static int counter = 0;
  path_ =
      fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  // A process that ended early may have left a folder behind, and its id can come round again.
  fs::remove_all(path_);
  fs::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // A test may have taken away the folder's permissions, which would block the removal. Errors are
  // dropped because a destructor must not throw.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

void write_page(const fs::path& folder, std::int64_t code, const std::string& text) {
  std::ofstream out(folder / ("im" + std::to_string(code) + ".html"), std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write test page");
}

void write_code_pages(const fs::path& folder, std::int64_t first, std::int64_t last) {
  fs::create_directories(folder);
  for (std::int64_t code = first; code <= last; ++code) {
    write_page(folder, code,
               "<!DOCTYPE html>\n<html><body>\n<svg data-code=\"c" + std::to_string(code) +
                   "\" width=\"400\"><rect x=\"40\" y=\"40\" width=\"320\"/><text>" + std::to_string(code) +
                   "</text></svg>\n</body></html>\n");
  }
}

const fs::path& shared_code_pages() {
  static const TempFolder folder("shared_code_pages");
  // Declared after the folder so that it exists first; as a static, the pages are written once, on
  // the first call.
  static const bool written = (write_code_pages(folder.path(), 1, 999), true);
  (void)written;
  return folder.path();
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string read_document(const fs::path& path) {
  std::string text = read_text(path);
#ifdef _WIN32
  std::string lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      // The CR has already been copied when its line feed arrives, so it is taken off the end:
      // "a\r\n" becomes "a\n". A CR elsewhere is kept.
      if (i == 0 || text[i - 1] != '\r')
        throw std::runtime_error("a line feed without its CR in " + path.string());
      lines.pop_back();
    }
    lines += text[i];
  }
  text = std::move(lines);
#endif
  return text;
}

std::vector<std::int64_t> document_codes(const std::string& document) {
  static const std::regex pattern("<svg data-code=\"c([0-9]+)\"");
  std::vector<std::int64_t> codes;
  for (auto it = std::sregex_iterator(document.begin(), document.end(), pattern);
       it != std::sregex_iterator(); ++it) {
    codes.push_back(std::stoll((*it)[1]));
  }
  return codes;
}

std::vector<std::int64_t> document_labels(const std::string& document) {
  // The sign is optional, so labels below zero are read too.
  static const std::regex pattern("<div class=\"scale-value\" style=\"left: [^\"]*px;\">(-?[0-9]+)</div>");
  std::vector<std::int64_t> labels;
  for (auto it = std::sregex_iterator(document.begin(), document.end(), pattern);
       it != std::sregex_iterator(); ++it) {
    labels.push_back(std::stoll((*it)[1]));
  }
  return labels;
}

std::int64_t document_length(const std::string& document) {
  static const std::regex pattern("grid-template-columns: repeat\\(([0-9]+), ");
  std::smatch match;
  // No grid gives -1, which no real column count can equal; otherwise the first grid counts.
  if (!std::regex_search(document, match, pattern)) return -1;
  return std::stoll(match[1]);
}

}  // namespace tape::testing_support
