// An incremental update appended to a PDF file that cairo wrote: objects added or written anew, one
// cross-reference section for them that points back to cairo's own, a trailer, and the catalog again with the
// viewer preference that asks for printing at actual size (/PrintScaling /None). A reader takes the file with
// its update as one. One update per file, written through a function as it goes; not safe to share between
// threads.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tape::print {

// What the end of cairo's file says: the catalog and trailer, and where its cross-reference table stands.
struct PdfTail {
  std::int64_t root = 0;        // the catalog's object
  std::int64_t size = 0;        // one more than the file's highest object number
  std::int64_t info = -1;       // the document information's object, or -1
  std::int64_t table = 0;       // where the cross-reference table starts
  std::string catalog_entries;  // the catalog dictionary's text between "<<" and ">>"
};

// The tail read from `tail`, the file's last bytes that hold its catalog, cross-reference table and trailer
// as cairo writes them; nullopt when they are not all there, or the catalog already asks for printing at
// actual size.
[[nodiscard]] std::optional<PdfTail> read_pdf_tail(std::string_view tail);

class PdfUpdate {
 public:
  using Write = std::function<void(std::string_view)>;

  // The update of a file of `file_size` bytes whose end is `tail`, its bytes handed to `write`.
  PdfUpdate(PdfTail tail, std::int64_t file_size, Write write);

  // A number for a new object, one higher than the last.
  [[nodiscard]] std::int64_t new_object() { return next_++; }

  // Writes object `number` (a new one or one of the file's own, which it replaces): `body` is everything
  // between "N 0 obj" and "endobj" (a value, perhaps with its stream).
  void write_object(std::int64_t number, std::string_view body);

  // The catalog with the viewer preference, then the cross-reference section and the trailer.
  void finish();

 private:
  void write(std::string_view bytes);

  const PdfTail tail_;
  const Write write_;
  std::int64_t position_;  // where the next byte goes in the file
  std::int64_t next_;
  std::map<std::int64_t, std::int64_t> offsets_;  // of the objects written
};

// The whole update for a file of `file_size` bytes that ends with `tail` when it adds nothing but the viewer
// preference; empty when read_pdf_tail cannot read `tail`.
[[nodiscard]] std::string print_at_actual_size(std::string_view tail, std::int64_t file_size);

}  // namespace tape::print
