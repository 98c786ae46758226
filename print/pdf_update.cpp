/*
 * Reads the end of a finished PDF and produces the bytes to append so that its catalog asks for
 * printing at actual size. read_pdf_tail() extracts the object numbers and the catalog's text;
 * PdfUpdate then passes objects through a callback while position_ tracks the file offset where
 * each one lands. finish() has to come last, because it turns the collected offsets into the
 * cross-reference section and trailer.
 */
#include "pdf_update.h"

#include <cstdio>

#include "pdf_objects.h"

namespace tape::print {

namespace {

// The integer value of `key` in the trailer dictionary `trailer`, or -1.
std::int64_t trailer_number(std::string_view trailer, std::string_view key) {
  const std::optional<pdf::Span> value = pdf::entry_in(trailer, key);
  if (!value) return -1;
  const std::string_view text = trailer.substr(value->at, value->length);
  // /Size is a plain integer, while /Root and /Info are references such as "7 0 R", which fall
  // through to the next line.
  if (const std::optional<std::int64_t> number = pdf::integer_value(text)) return *number;
  return pdf::reference_value(text).value_or(-1);
}

}  // namespace

std::optional<PdfTail> read_pdf_tail(std::string_view tail) {
  // cairo writes the catalog, the cross-reference table and the trailer last.
  const std::size_t trailer = tail.rfind("trailer");
  const std::size_t startxref = tail.rfind("startxref");
  if (trailer == std::string_view::npos || startxref == std::string_view::npos || startxref < trailer) {
    return std::nullopt;
  }
  const std::string_view dictionary = tail.substr(trailer + 7, startxref - trailer - 7);
  PdfTail read;
  read.root = trailer_number(dictionary, "/Root");
  read.size = trailer_number(dictionary, "/Size");
  read.info = trailer_number(dictionary, "/Info");
  // Without "%%EOF" the length comes out huge and substr() clamps it to the rest of the tail.
  read.table =
      pdf::integer_value(tail.substr(startxref + 9).substr(0, tail.find("%%EOF", startxref) - startxref - 9))
          .value_or(-1);
  if (read.root < 0 || read.size <= read.root || read.table < 0) return std::nullopt;
  const std::string header = std::to_string(read.root) + " 0 obj";
  // The leading newline keeps "12 0 obj" from matching inside "112 0 obj".
  std::size_t object = tail.rfind("\n" + header);
  if (object != std::string_view::npos) {
    object += 1;
  } else if (tail.starts_with(header)) {
    object = 0;
  } else {
    return std::nullopt;
  }
  const std::optional<pdf::Object> catalog = pdf::object_at(tail, object);
  if (!catalog || catalog->has_stream) return std::nullopt;
  const std::string_view value = tail.substr(catalog->value.at, catalog->value.length);
  const std::optional<std::size_t> close = pdf::dictionary_end(value);
  if (!close || !value.starts_with("<<")) return std::nullopt;
  read.catalog_entries = std::string(value.substr(2, *close - 2));
  // Refused whatever the entry says: finish() appends its own, and the key would then stand twice
  // in the dictionary.
  if (pdf::entry_in(value, "/ViewerPreferences")) return std::nullopt;
  return read;
}

// next_ reads tail_, not the moved-from parameter, which relies on tail_ being declared first.
PdfUpdate::PdfUpdate(PdfTail tail, std::int64_t file_size, Write write)
    : tail_(std::move(tail)), write_(std::move(write)), position_(file_size), next_(tail_.size) {
  // Counted like any other output: after a file of 1000 bytes the first object starts at offset
  // 1001.
  this->write("\n");
}

void PdfUpdate::write(std::string_view bytes) {
  write_(bytes);
  position_ += static_cast<std::int64_t>(bytes.size());
}

void PdfUpdate::write_object(std::int64_t number, std::string_view body) {
  // Taken before the header is written, since a cross-reference entry points at the object's
  // number.
  offsets_[number] = position_;
  write(std::to_string(number) + " 0 obj\n");
  write(body);
  write("\nendobj\n");
}

void PdfUpdate::finish() {
  write_object(tail_.root,
               "<<" + tail_.catalog_entries + "   /ViewerPreferences << /PrintScaling /None >>\n>>");
  const std::int64_t table = position_;
  std::string text = "xref\n";
  for (auto run = offsets_.begin(); run != offsets_.end();) {
    auto end = run;
    std::int64_t count = 0;
    // Each subsection covers consecutive numbers: objects 1, 5 and 6 give the headings "1 1" and
    // "5 2".
    while (end != offsets_.end() && end->first == run->first + count) {
      ++end;
      ++count;
    }
    text += std::to_string(run->first) + " " + std::to_string(count) + "\n";
    for (; run != end; ++run) {
      char entry[32];
      // The format fixes an entry at 20 bytes, so the space before the newline is needed.
      std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(run->second));
      text += entry;
    }
  }
  text += "trailer\n<< /Size " + std::to_string(next_) + " /Root " + std::to_string(tail_.root) + " 0 R";
  if (tail_.info >= 0) text += " /Info " + std::to_string(tail_.info) + " 0 R";
  // /Prev leads readers to the earlier table for the objects not rewritten here.
  text += " /Prev " + std::to_string(tail_.table) + " >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
  write(text);
}

std::string print_at_actual_size(std::string_view tail, std::int64_t file_size) {
  const std::optional<PdfTail> read = read_pdf_tail(tail);
  if (!read) return {};
  std::string update;
  PdfUpdate writer(*read, file_size, [&update](std::string_view bytes) { update += bytes; });
  writer.finish();
  return update;
}

}  // namespace tape::print
