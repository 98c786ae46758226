// Each printer's own error, measured once by the user and made up for: a calibration sheet with a bar along
// the direction in which the tape runs on the paper and one across it, the lengths measured on it turned
// into a correction (the bar's length over the length measured, along and across), and the corrections
// stored per printer and paper in the user's own folder, where tapegen and both windows find them. The
// print files themselves never change: a correction is applied when a page is printed. Pure functions but
// for the store's file; the store is not thread-safe (one per call).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "paper.h"

namespace tape::printing {

// Scales a printed page by `along` in the tape's direction and by `across` across it.
struct Correction {
  double along = 1;
  double across = 1;
  [[nodiscard]] bool is_identity() const { return along == 1 && across == 1; }
  friend bool operator==(const Correction&, const Correction&) = default;
};

// A length measured more than this share away from its bar is refused: a print scaled by a dialog, or the
// wrong bar measured.
inline constexpr double MAX_MEASURED_DEVIATION = 0.03;
inline constexpr double SHEET_ALONG_BAR_MM = 250;
inline constexpr double SHEET_ACROSS_BAR_MM = 180;

// The bars of the calibration sheet on `paper`: 250 mm along the tape and 180 mm across it on a sheet; on a
// roll the longest that fit, in whole millimetres.
struct CalibrationBars {
  double along_mm = 0;
  double across_mm = 0;
};
[[nodiscard]] CalibrationBars calibration_bars(const print::Paper& paper);

// The paper a correction is kept for: a sheet by its name ("a4"), a roll by its width alone ("roll:60"),
// since the feed's error is a share of the length whatever the page's length.
[[nodiscard]] std::string calibration_paper(const print::Paper& paper);

// The correction for lengths measured on the sheet of `bars`, typed in millimetres ("250.5"). Throws
// InvalidInput for a text that is no positive decimal number, and for a length more than
// MAX_MEASURED_DEVIATION from its bar, with the reason.
[[nodiscard]] Correction measured_correction(const CalibrationBars& bars, std::string_view along_text,
                                             std::string_view across_text);

struct StoredCorrection {
  std::string printer;
  std::string paper;  // as calibration_paper gives it
  Correction correction;
};

// Where the corrections are kept: printer_calibration.txt in codetape/ of the user's settings folder
// ($XDG_CONFIG_HOME or ~/.config on Linux, %APPDATA% on Windows). Throws GeneralFailure when the system names
// no such folder.
[[nodiscard]] std::filesystem::path calibration_file();

// The corrections of one file, one line each: the printer, the paper and the two factors, separated by tabs
// (a tab, line feed or backslash in a printer's name escaped with a backslash).
class Calibrations {
 public:
  // The file's corrections; none when it does not exist. Throws GeneralFailure naming the file when it
  // cannot be read or holds a line it cannot understand.
  [[nodiscard]] static Calibrations load(const std::filesystem::path& file);

  [[nodiscard]] std::optional<Correction> find(std::string_view printer, std::string_view paper) const;
  // Sets or replaces the correction of `printer` on `paper`.
  void set(std::string_view printer, std::string_view paper, const Correction& correction);
  // Whether there was one to remove.
  bool remove(std::string_view printer, std::string_view paper);
  [[nodiscard]] const std::vector<StoredCorrection>& entries() const { return entries_; }

  // Writes them to `file` (atomically; its folder created when missing). Throws GeneralFailure naming it.
  void save(const std::filesystem::path& file) const;

 private:
  std::vector<StoredCorrection> entries_;
};

// The corrections a print is scaled by: those of calibration_file(), none where the system names no folder
// for them. Throws GeneralFailure naming the file when it cannot be read.
[[nodiscard]] Calibrations stored_calibrations();

// Stores `correction` of `printer` on `paper` (as calibration_paper gives it) in calibration_file(), in
// place of any before. Throws GeneralFailure naming the file.
void store_correction(std::string_view printer, std::string_view paper, const Correction& correction);

// Removes the correction of `printer` on `paper` from calibration_file(); whether there was one. Throws
// GeneralFailure naming the file.
bool remove_correction(std::string_view printer, std::string_view paper);

}  // namespace tape::printing
