// A processed drawing as the tape document's HTML parser reads it (an svg element inside the grid's div),
// checked against what a print file draws, before anything is drawn. Pure functions; safe from any thread.
//
// What is drawn: one svg element holding g, rect, circle, ellipse, line, polyline, polygon and path, with
// their geometry, transform (not on the svg element), the root's viewBox and preserveAspectRatio, and these
// properties as attributes or in a style attribute: fill, fill-opacity, fill-rule, stroke, stroke-width,
// stroke-opacity, stroke-linecap, stroke-linejoin, stroke-miterlimit, stroke-dasharray, stroke-dashoffset,
// opacity, color, display, visibility, shape-rendering.
//
// What paints nothing is left out with everything inside it: title, desc, metadata, and defs (what a defs
// holds is only ever drawn through a reference, and every reference is refused). Text between elements is
// not drawn, as in a browser. id, data-*, version, baseProfile, the namespace declarations and
// xml:space/xml:lang change nothing and are dropped; x and y on the svg element are dropped too, since a
// browser ignores them on an svg that stands in HTML. A shape without the attributes that give it a size (a
// rect's width and height, a circle's r, an ellipse's rx and ry, a path's d, the points of a polyline or
// polygon) is dropped: browsers draw nothing for it.
//
// Everything else is refused with its reason, so that no drawing is ever drawn other than the document shows
// it: any other element (text, image, use, a, switch, style, script, foreignObject, gradients, a nested svg,
// anything unknown), any other attribute or style property (class, which the document's stylesheet could
// match, clip-path, mask, filter, markers, a transform on the svg element, ...), an ellipse with one radius
// alone, and markup that is not one svg element.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tape::print {

struct SvgAttribute {
  std::string name;  // as SVG spells it: "viewBox", "stroke-width"
  std::string value;
};

struct SvgElement {
  std::string name;  // "svg", "g", "rect", ...
  std::vector<SvgAttribute> attributes;
  std::vector<SvgElement> children;
};

// Elements may nest this deep, the svg element counting as the first; drawing deeper trees would only risk
// the stack of a worker thread.
inline constexpr std::size_t MAX_DRAWING_DEPTH = 64;

struct SvgDrawingTree {
  SvgElement root;  // the svg element, without its width, height, x and y
  // Its own width and height in CSS px (96 to the inch), when it gives both as lengths; none when either is
  // missing or a percentage.
  std::optional<std::array<double, 2>> size_px;
};

// Reads `markup` as the tape document holds it. Throws GeneralFailure whose message is the reason
// (drawing_text.h) when the drawing cannot be drawn as stated above; the values of the kept attributes are
// read only when drawing.
[[nodiscard]] SvgDrawingTree read_svg_drawing(std::string_view markup);

// The properties of the list above, as attributes and style properties spell them.
[[nodiscard]] bool is_drawn_property(std::string_view name);

}  // namespace tape::print
