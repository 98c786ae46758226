// The request of one generation, handed to the worker by value.
#pragma once

namespace tape {

struct TapeRange {
  double start = 0.0;     // metres
  double end = 0.0;       // metres
  double book_end = 0.0;  // metres; the old-tape code book is sized from it (the parent's end for a sub-tape)
};

}  // namespace tape
