// Reading the digits of a printed scale label with an OCR engine made for it (Tesseract, its English LSTM
// model restricted to the digits 0-9). The model's file eng.traineddata is looked for in a folder
// `tessdata` beside the executable (where the Windows release ships it), then in the folder
// TESSDATA_PREFIX names, then in Debian's. Nothing Tesseract says ever reaches standard error.
//
// A DigitReader loads its engine once, at its first read, and holds one engine behind a lock: safe to use
// from several threads at once, which then read one after another. Loading it makes the process's OpenMP
// parallel regions (the engine's) run on one thread each.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tape::reading {

// The file the engine loads.
inline constexpr char DIGIT_MODEL_FILE[] = "eng.traineddata";

// Where the model is looked for, in order: `tessdata` beside the executable, the folder TESSDATA_PREFIX names
// (when set), Debian's tessdata.
[[nodiscard]] std::vector<std::filesystem::path> default_model_folders();

// A line of digits read.
struct DigitsRead {
  std::string text;       // the digits, in order; empty when none were read
  double confidence = 0;  // the engine's, 0-100, of its least sure digit
  bool one_word = false;  // the digits stand together as one word
  double left_px = 0;     // their ink from here along the image's x axis
  double right_px = 0;    // to here
};

class DigitReader {
 public:
  // A reader that looks for the model in `folders`, in order.
  explicit DigitReader(std::vector<std::filesystem::path> folders);
  ~DigitReader();
  DigitReader(const DigitReader&) = delete;
  DigitReader& operator=(const DigitReader&) = delete;

  // Loads the engine unless it is loaded (or failed to load). Returns why it cannot read, in Chinese, when
  // the model is not found or does not load; nullopt when it can.
  [[nodiscard]] std::optional<std::string> unavailable();

  // The one line of digits `image` (8-bit grey, dark digits on light paper) shows. REQUIRES: unavailable()
  // returned nullopt.
  [[nodiscard]] DigitsRead read_line(const cv::Mat& image);

 private:
  struct Engine;

  const std::vector<std::filesystem::path> folders_;
  std::mutex mutex_;
  // Guarded by mutex_: loaded at most once.
  bool tried_ = false;
  std::optional<std::string> failure_;
  std::unique_ptr<Engine> engine_;
};

// The process's reader, from default_model_folders(); made at first use.
[[nodiscard]] DigitReader& process_digit_reader();

}  // namespace tape::reading
