// The request of one generation, handed to the worker by value, and the file name of a stretch of tape.
#pragma once

#include <string>

namespace tape {

struct TapeRange {
  double start = 0.0;     // metres
  double end = 0.0;       // metres
  double book_end = 0.0;  // metres; the old-tape code book is sized from it (the parent's end for a sub-tape)
};

// The document's name for the stretch from `start` to `end` metres: both as shortest text, so that 12.34 and 12.3
// never share a name ("0.0_12.5.html", "12.35_12.5.html", "-0.0_5.0.html").
[[nodiscard]] std::string tape_file_name(double start, double end);

}  // namespace tape
