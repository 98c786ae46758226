// The calibration sheet of a printer and paper: a bar along the direction in which the tape runs on that
// paper and one across it (calibration.h gives their lengths), each with a short mark across it at both ends
// and its length beside it, and what to measure and how. Printed without any correction, since it measures
// the printer as it is.
#pragma once

#include <string>

#include "calibration.h"
#include "page_source.h"

namespace tape::printing {

class CalibrationSheet final : public PageSource {
 public:
  // The sheet for `printer` on `paper`. Throws as print_font_face when the print font is missing.
  CalibrationSheet(std::string printer, print::Paper paper);

  [[nodiscard]] const CalibrationBars& bars() const { return bars_; }
  // The bars as drawn: along the tape, then across it.
  [[nodiscard]] const print::ScaleCheck& along() const { return along_; }
  [[nodiscard]] const print::ScaleCheck& across() const { return across_; }

  [[nodiscard]] const print::Paper& paper() const override { return paper_; }
  [[nodiscard]] std::int64_t page_count() const override { return 1; }
  [[nodiscard]] double page_width_mm(std::int64_t) const override { return paper_.width_mm; }
  [[nodiscard]] double page_height_mm(std::int64_t) const override { return paper_.height_mm; }
  [[nodiscard]] std::vector<Mark> marks(std::int64_t page) const override;
  [[nodiscard]] print::Box free_head(std::int64_t) const override { return {}; }
  [[nodiscard]] GreyImage draw(std::int64_t page, double x_dpi, double y_dpi, int x, int y, int width,
                               int height) const override;

 private:
  print::Paper paper_;
  CalibrationBars bars_;
  print::ScaleCheck along_;
  print::ScaleCheck across_;
  std::vector<print::TextLine> texts_;
};

}  // namespace tape::printing
