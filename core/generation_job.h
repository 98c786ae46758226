// What a Generate click hands to the runner once the entries and folders are checked: the request and where its
// document goes.
#pragma once

#include <filesystem>

#include "tape_range.h"

namespace tape {

struct GenerationJob {
  TapeRange request;
  std::filesystem::path output_file;    // the document (the first segment's, for a new tape)
  std::filesystem::path output_folder;  // what the open-folder button opens afterwards
};

}  // namespace tape
