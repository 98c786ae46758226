// Processed drawings drawn with cairo: the tree svg_tree.h reads, walked by SVG++ (which reads every value:
// lengths, colours, paths, transforms, viewBox, style properties) and painted as the drawing says. The same
// code on every platform, so that a print file is the same wherever it is made. Pure functions; safe from
// any thread.
#pragma once

#include <cairo.h>

#include <string_view>

namespace tape::print {

// A new recording surface (the caller's reference) holding the drawing of `markup` (an svg element as the
// tape document holds it), in mm from its top-left corner, bounded by its box: its size is the drawing's own
// width and height in CSS px at the tape's scale, or a cell when it gives none. Lengths in user units are CSS
// px; a viewBox maps onto the box as its preserveAspectRatio says. Throws GeneralFailure whose message is the
// reason (drawing_text.h) when svg_tree.h refuses the drawing, when a value cannot be read (a number, a
// colour, path data, a transform), when a shape lacks the attribute that gives its size or gives it negative,
// and when cairo fails.
[[nodiscard]] cairo_surface_t* record_svg_drawing(std::string_view markup);

}  // namespace tape::print
