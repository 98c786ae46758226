// tapegen's photo commands: locate (where photos of a tape lie, and the damage they show) and repair (the
// piece that replaces the damage, made, printed and read back), as text in Chinese or as one JSON object.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <stop_token>
#include <string>
#include <vector>

#include "app_folders.h"

namespace tape::cli {

struct PhotoCommandLine {
  std::vector<std::string> photos;       // UTF-8 paths
  std::string hint_option;               // the option that named the kind ("--new", "--parent"), or empty
  std::vector<std::string> hint_values;  // its values, as typed
  bool json = false;
  std::string margin = "2";  // as typed: repair::parse_margin checks it
  std::optional<std::string> paper;
  std::optional<std::string> codes;
  std::optional<std::string> out;
};

// Each returns the exit status: 0 done, 1 refused (the reason on `err`), 2 invalid input.
[[nodiscard]] int run_locate(const PhotoCommandLine& line, std::ostream& out, std::ostream& err,
                             std::stop_token stop);
[[nodiscard]] int run_repair(const PhotoCommandLine& line, const AppFolders& folders, std::ostream& out,
                             std::ostream& err, std::stop_token stop);

}  // namespace tape::cli
