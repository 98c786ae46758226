// What a printer is sent, page by page: a page of a print file or the calibration sheet, each able to draw
// any part of any of its pages at any resolution (so that the correction can be applied by the resolution
// itself and memory stays bounded however large the page), and what stands on it that the printer must be
// able to print (cut marks and scale bars). Implementations draw from one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "paper.h"
#include "print_layout.h"

namespace tape::printing {

// 8-bit grey pixels, row by row, 255 white.
struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// Something on a page that must be printed whole.
struct Mark {
  enum class Kind { cut_mark, scale_bar };
  Kind kind = Kind::cut_mark;
  print::Box box;
};

class PageSource {
 public:
  virtual ~PageSource() = default;

  // The paper its pages are laid out for.
  [[nodiscard]] virtual const print::Paper& paper() const = 0;
  // Whether a roll's page length is known (not for a print file of one roll page, which ends after what it
  // holds: its paper's length is then MAX_PAGE_MM).
  [[nodiscard]] virtual bool length_known() const { return true; }
  [[nodiscard]] virtual std::int64_t page_count() const = 0;
  // A page's size in mm, as laid out (a sheet in landscape).
  [[nodiscard]] virtual double page_width_mm(std::int64_t page) const = 0;
  [[nodiscard]] virtual double page_height_mm(std::int64_t page) const = 0;
  // Where the page has marks a printer must print whole (cut marks and scale bars), in its mm.
  [[nodiscard]] virtual std::vector<Mark> marks(std::int64_t page) const = 0;
  // Where the page's head has room for one more line: the box its ink may take (empty when there is none).
  [[nodiscard]] virtual print::Box free_head(std::int64_t page) const = 0;

  // The page drawn at `x_dpi` across its width and `y_dpi` down its height: the pixels [x, x + width) and
  // [y, y + height) of that drawing, on white. Throws GeneralFailure when it cannot be drawn.
  [[nodiscard]] virtual GreyImage draw(std::int64_t page, double x_dpi, double y_dpi, int x, int y, int width,
                                       int height) const = 0;
};

// Where a line of the print's width lays ink.
[[nodiscard]] print::Box line_box(const print::Line& line);

}  // namespace tape::printing
