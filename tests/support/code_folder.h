// Test support: a temporary code folder of small pages whose drawings name their code, and a reader that
// takes a tape document apart again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tape::testing_support {

// A fresh, empty folder under the system's temporary folder, removed by the destructor.
class TempFolder {
 public:
  explicit TempFolder(const std::string& name);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Writes im1.html .. imN.html, each a page whose one svg carries data-code="ck" and a caption to be dropped
// (the letter keeps the scale table away from the number).
void write_code_pages(const std::filesystem::path& folder, std::int64_t first, std::int64_t last);

// The pages im1.html .. im999.html of write_code_pages in one folder that the whole test program shares: made
// on the first call, removed when the program ends. Never to be changed; a test that breaks or holds a page
// writes a folder of its own.
[[nodiscard]] const std::filesystem::path& shared_code_pages();

// Writes one page with the given text.
void write_page(const std::filesystem::path& folder, std::int64_t code, const std::string& text);

[[nodiscard]] std::string read_text(const std::filesystem::path& path);

// A tape document as Linux writes it: on Windows, where every line ends in CR LF, the file with those CRs
// taken out (throws std::runtime_error at a line feed without its CR).
[[nodiscard]] std::string read_document(const std::filesystem::path& path);

// The codes of a document's cells in document order (the top row, then the bottom row), read from data-code.
[[nodiscard]] std::vector<std::int64_t> document_codes(const std::string& document);

// The tick labels of a document, in order.
[[nodiscard]] std::vector<std::int64_t> document_labels(const std::string& document);

// The column count written in the document's grid.
[[nodiscard]] std::int64_t document_length(const std::string& document);

}  // namespace tape::testing_support
