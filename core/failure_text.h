// How a failure reaches a person: the text of an error box or of tapegen's one line on standard error, and
// the exit status tapegen ends with. The one place that knows the prefixes put before a failure's own message
// and which texts stand alone; windows, the runner and tapegen ask here. Pure functions, safe from any
// thread.
#pragma once

#include <exception>
#include <string>

namespace tape {

// Where a failure is shown. Each place puts its own prefix before the failure's message.
enum class FailureScene {
  entries,                // a kind's entries on Generate, or on tapegen's tape command
  entries_folders_alone,  // as entries, for a kind that shows its folder checks' texts without a prefix
  parent_entries,         // the switch to the sub-tape page; the parent values of tapegen sub
  print_paper,            // the paper of the print file, chosen in a window or given to tapegen --pdf
  generation,             // a generation that failed after it started (the runner's box; tapegen's line)
  photo_locate,           // finding where photos of a tape lie (the repair page; tapegen locate)
  photo_repair,           // making a repair piece from photos (the repair page; tapegen repair)
  printing,               // printing print files (the windows' print buttons; tapegen print and printers)
  calibration,            // a printer's calibration (the windows' calibration; tapegen calibrate)
  other,                  // anything else a window does: opening the folder, starting the program
};

inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_FAILURE_GENERAL = 1;
inline constexpr int EXIT_INVALID_INPUT = 2;  // also for a command line tapegen cannot understand
inline constexpr int EXIT_STOPPED = 130;

struct ShownFailure {
  std::string text;  // the box's text, or tapegen's line on standard error (without its line feed)
  int exit_status;   // tapegen's exit status
};

// `failure` as shown in `scene`: InvalidInput after the scene's input prefix (exit 2), GeneralFailure and any
// other exception after its general prefix (exit 1), a folder check's failure alone where the scene shows
// those texts without a prefix, and GenerationStopped as tapegen reports an interrupt (exit 130; the windows
// stay silent about a stop and never ask). REQUIRES: failure is not null.
[[nodiscard]] ShownFailure shown_failure(FailureScene scene, const std::exception_ptr& failure);

// The line a generation writes to standard output when it fails: "生成码带时发生错误: " + message.
[[nodiscard]] std::string generation_failure_line(const std::exception& failure);

}  // namespace tape
