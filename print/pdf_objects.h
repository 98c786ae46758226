// Reading the objects of a PDF file as cairo writes them: an object's value and stream, the entries of a
// dictionary, the references in a value, and the cross-reference table that says where each object starts.
// Enough to find what cairo wrote for a page or a drawing and to copy it into another file; not a reader of
// PDF files from elsewhere (no compressed object streams, no cross-reference streams). Pure functions that
// answer nullopt (or nothing) for text they cannot read; safe from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace tape::print::pdf {

// Where a part of a text stands: `length` characters from `at`.
struct Span {
  std::size_t at = 0;
  std::size_t length = 0;
};

// An indirect reference ("12 0 R") in a text, with the object it names.
struct Reference {
  Span span;
  std::int64_t number = 0;
};

// The indirect references in `value` (the text of an object outside any stream: a dictionary, an array, a
// number...), in order; strings, names and comments that merely look like one are not references.
[[nodiscard]] std::vector<Reference> references_in(std::string_view value);

// Where the value of `key` (a name, "/Resources") stands among the entries of `dictionary`, a text that
// begins with "<<" after optional white space; nullopt when the dictionary has no such entry or cannot be
// read.
[[nodiscard]] std::optional<Span> entry_in(std::string_view dictionary, std::string_view key);

// Where the final ">>" of `dictionary` stands; nullopt when it cannot be read.
[[nodiscard]] std::optional<std::size_t> dictionary_end(std::string_view dictionary);

// The object number named by `value` when it is one reference and nothing else ("12 0 R").
[[nodiscard]] std::optional<std::int64_t> reference_value(std::string_view value);

// An integer and nothing else ("105", "   105\n").
[[nodiscard]] std::optional<std::int64_t> integer_value(std::string_view value);

// One object of a file: "N 0 obj", its value, perhaps a stream, "endobj".
struct Object {
  std::int64_t number = 0;
  Span whole;   // from the object's number to after "endobj"
  Span value;   // between "obj" and "stream" (or "endobj")
  Span stream;  // the stream's bytes; length 0 without a stream
  bool has_stream = false;
};

// Where each object in use starts in a file.
using ObjectOffsets = std::map<std::int64_t, std::size_t>;

// The object that starts at `at` in `file` (white space before it is skipped). A stream's length is its
// dictionary's /Length: a number, or a reference to an object that `offsets` finds (without offsets, such a
// stream cannot be read). Nullopt when no whole object starts there.
[[nodiscard]] std::optional<Object> object_at(std::string_view file, std::size_t at,
                                              const ObjectOffsets* offsets = nullptr);

// Where each object in use starts, from the cross-reference table that the file's last "startxref" names
// (one classic table; a file with updates has only its last section read). Empty when there is none.
[[nodiscard]] ObjectOffsets object_offsets(std::string_view file);

}  // namespace tape::print::pdf
