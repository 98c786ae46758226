// tapegen's print commands: print (print files on a printer at 100 %, each scaled by that printer's
// correction for its paper), printers (the printers, the default marked) and calibrate (the calibration sheet
// printed, the lengths measured on it stored as the correction, removed, or listed).
#pragma once

#include <optional>
#include <ostream>
#include <stop_token>
#include <string>
#include <vector>

namespace tape::cli {

struct PrintCommandLine {
  std::vector<std::string> files;  // UTF-8 paths
  std::optional<std::string> printer;
  std::optional<std::string> paper;
  std::vector<std::string> measured;  // ALONG ACROSS, as typed, when given
  bool reset = false;
  bool list = false;
};

// Each returns the exit status: 0 done (for print: once the printing system has taken every page), 1 a
// failure of the system, 2 invalid input (nothing printed or stored), 130 stopped.
[[nodiscard]] int run_print(const PrintCommandLine& line, std::ostream& out, std::ostream& err,
                            std::stop_token stop);
[[nodiscard]] int run_printers(std::ostream& out, std::ostream& err);
[[nodiscard]] int run_calibrate(const PrintCommandLine& line, std::ostream& out, std::ostream& err,
                                std::stop_token stop);

}  // namespace tape::cli
