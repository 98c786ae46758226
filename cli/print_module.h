// tapegen's print commands (print, printers, calibrate) live in a module of their own, tapegen_print beside
// tapegen, which tapegen loads only when one of them runs: poppler and the printing system's libraries then
// load into no other command. Between the two only plain C values pass, as with the photo module.
#pragma once

#include <cstddef>

extern "C" {

enum TapegenPrintCommand : int {
  TAPEGEN_PRINT_FILES = 0,
  TAPEGEN_PRINT_PRINTERS = 1,
  TAPEGEN_PRINT_CALIBRATE = 2
};

// One print command as tapegen's command line gave it; strings are UTF-8, null where the option was not
// given.
struct TapegenPrintCall {
  TapegenPrintCommand command;
  const char* const* files;  // print: the print files
  std::size_t file_count;
  const char* printer;
  const char* paper;           // calibrate
  const char* measured_along;  // calibrate --measured, both or neither
  const char* measured_across;
  bool reset;  // calibrate --reset
  bool list;   // calibrate --list
  // As in TapegenPhotoCall: the answer or the failure's line, and the stop bound for the call.
  void (*write)(void* context, bool to_error, const char* text, std::size_t size);
  void* write_context;
  void (*bind_stop)(void* context, void (*request_stop)(void* stop), void* stop);
  void* stop_context;
};
}

// The module's one function, by this name (which carries the version of TapegenPrintCall): runs the command,
// writes its answer or failure through `write` and returns tapegen's exit status. Never throws.
using TapegenPrintEntry = int (*)(const TapegenPrintCall* call);
inline constexpr char TAPEGEN_PRINT_ENTRY[] = "tapegen_print_run_1";
