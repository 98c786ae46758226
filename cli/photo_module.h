// tapegen's photo commands (locate, repair) live in a module of their own, tapegen_photos beside tapegen,
// which tapegen loads only when one of them runs: OpenCV, the photo decoders and poppler then load into no
// other command. Between the two only plain C values pass: no exception, standard stream or other C++ object
// crosses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

extern "C" {

enum TapegenPhotoCommand : int { TAPEGEN_PHOTOS_LOCATE = 0, TAPEGEN_PHOTOS_REPAIR = 1 };

// One photo command as tapegen's command line gave it. Strings are UTF-8 except the folders, which are in the
// platform's own path characters so that every name survives as it is.
struct TapegenPhotoCall {
  TapegenPhotoCommand command;
  const char* const* photos;
  std::size_t photo_count;
  // The option that named the kind of tape ("--new", "--parent"), null when none did, with its values.
  const char* hint_option;
  const char* const* hint_values;
  std::size_t hint_value_count;
  bool json;
  const char* margin;  // as typed
  const char* paper;   // null for the default
  const std::filesystem::path::value_type* code_folder;
  const std::filesystem::path::value_type* output_folder;
  // Receives the answer (`to_error` false) or the failure's line (`to_error` true), each whole, once.
  void (*write)(void* context, bool to_error, const char* text, std::size_t size);
  void* write_context;
  // Called once at the start with the module's own stop (`request_stop(stop)` asks it to stop, from any
  // thread, as often as wanted) and once at the end with nulls, after which neither may be called.
  void (*bind_stop)(void* context, void (*request_stop)(void* stop), void* stop);
  void* stop_context;
};
}

// The module's one function, by this name: runs the command, writes its answer or failure through `write` and
// returns tapegen's exit status. Never throws. The name carries the version of TapegenPhotoCall, so that a
// module from another build is refused when it is loaded instead of misreading the call.
using TapegenPhotosEntry = int (*)(const TapegenPhotoCall* call);
inline constexpr char TAPEGEN_PHOTOS_ENTRY[] = "tapegen_photos_run_3";
