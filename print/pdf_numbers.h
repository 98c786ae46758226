// Numbers as cairo's PDF surface writes them into a page's content, so that what the print files write beside
// cairo's own content means exactly what cairo would have written: a number and a matrix read back from
// either text are the same doubles. Pure functions; safe from any thread.
#pragma once

#include <cairo.h>

#include <string>

namespace tape::print {

// `value` as cairo writes "%f": six decimals, or six significant ones below 0.1, without trailing zeros,
// without a decimal point when nothing follows it and without the sign of a negative zero ("595.275591",
// "0.0125", "2"). REQUIRES: value is finite.
void append_cairo_number(std::string& out, double value);

// The six numbers of `matrix` as cairo writes a matrix ("xx yx xy yy x0 y0"), each entry smaller than 1e-12
// of the largest of xx, yx, xy and yy written as 0.
void append_cairo_matrix(std::string& out, const cairo_matrix_t& matrix);

// append_cairo_matrix for many matrices that mostly share their first four entries (cells of one strip), with
// the text of those written once: the same text, faster.
class CairoMatrixTexts {
 public:
  void append(std::string& out, const cairo_matrix_t& matrix);

 private:
  cairo_matrix_t linear_ = {0, 0, 0, 0, 0, 0};  // x0 and y0 unused
  std::string linear_text_;                     // empty: none written yet
};

}  // namespace tape::print
