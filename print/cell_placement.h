// Where cairo's PDF surface puts a recording painted as a pattern: the matrix it writes before the
// recording's form, computed as cairo computes it, so that a form the print file's writer places itself lands
// exactly where cairo would have painted it. Pure functions (the first reads a context); safe from any
// thread.
#pragma once

#include <cairo.h>

namespace tape::print {

// The inverse of `cr`'s current transformation as cairo holds it (cairo keeps the inverse alongside and
// updates it with each transformation, which a fresh inversion would not reproduce to the last bit).
[[nodiscard]] cairo_matrix_t device_to_user_matrix(cairo_t* cr);

// The matrix cairo's PDF surface writes for cairo_set_source_surface(cr, recording, x, y) and cairo_paint(cr)
// when `device_to_user` is device_to_user_matrix(cr): the form's own units to the page's (y downward from the
// page's top, cairo's page content being turned the PDF way up).
[[nodiscard]] cairo_matrix_t cell_placement(const cairo_matrix_t& device_to_user, double x, double y);

}  // namespace tape::print
