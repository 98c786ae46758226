#include "cell_placement.h"

namespace tape::print {

cairo_matrix_t device_to_user_matrix(cairo_t* cr) {
  // Read through the inverse itself: a unit distance along each axis gives a column of it exactly, the origin
  // its translation.
  cairo_matrix_t inverse;
  double x = 1;
  double y = 0;
  cairo_device_to_user_distance(cr, &x, &y);
  inverse.xx = x;
  inverse.yx = y;
  x = 0;
  y = 1;
  cairo_device_to_user_distance(cr, &x, &y);
  inverse.xy = x;
  inverse.yy = y;
  x = 0;
  y = 0;
  cairo_device_to_user(cr, &x, &y);
  inverse.x0 = x;
  inverse.y0 = y;
  return inverse;
}

cairo_matrix_t cell_placement(const cairo_matrix_t& device_to_user, double x, double y) {
  // The steps cairo takes, each with cairo's own matrix functions: the pattern's matrix as
  // cairo_set_source_surface makes it, taken into device space by the inverse at painting, then inverted for
  // the page, and moved by the surface's (identity) conversion to the PDF's space and the source's (zero)
  // offset.
  cairo_matrix_t pattern;
  cairo_matrix_init_translate(&pattern, -x, -y);
  cairo_matrix_multiply(&pattern, &device_to_user, &pattern);
  cairo_matrix_t placement = pattern;
  cairo_matrix_invert(&placement);
  cairo_matrix_t to_pdf;
  cairo_matrix_init_identity(&to_pdf);
  cairo_matrix_multiply(&placement, &placement, &to_pdf);
  cairo_matrix_translate(&placement, 0, 0);
  return placement;
}

}  // namespace tape::print
