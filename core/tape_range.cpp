#include "tape_range.h"

#include "number_text.h"

namespace tape {

std::string tape_file_name(double start, double end) {
  return shortest_text(start) + "_" + shortest_text(end) + ".html";
}

}  // namespace tape
