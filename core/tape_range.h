// The request of one generation, handed to the worker by value, and the names of the files made for it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tape {

struct TapeRange {
  double start = 0.0;     // metres
  double end = 0.0;       // metres
  double book_end = 0.0;  // metres; the old-tape code book is sized from it (the parent's end for a sub-tape)
};

// The document's name for the stretch from `start` to `end` metres: both as shortest text, so that 12.34
// and 12.3 never share a name ("0.0_12.5.html", "12.35_12.5.html", "-0.0_5.0.html").
[[nodiscard]] std::string tape_file_name(double start, double end);

// The file beside `document` whose name is the document's without ".html", followed by `suffix`.
[[nodiscard]] std::filesystem::path beside_document(const std::filesystem::path& document,
                                                    std::string_view suffix);

// Metres as a person types them: at most two decimals, without the zeros that end them ("0", "5.5", "4800").
[[nodiscard]] std::string metres_as_typed(double metres);

// A stretch as a person reads it, its metres as typed (at most two decimals, no trailing zeros): "0–67 m",
// "53.8–54.02 m".
[[nodiscard]] std::string stretch_text(double start, double end);

// The print file of a document: the document's path with ".pdf" in place of ".html" ("0.0_250.0_part2.pdf"),
// or with ".pdf" added to a name that does not end in ".html".
[[nodiscard]] std::filesystem::path print_file_path(const std::filesystem::path& document);

}  // namespace tape
