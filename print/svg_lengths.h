// How SVG++ turns the drawings' lengths into user units, shared by the drawing and the one unit that holds
// SVG++'s value parsers (svg_parsers.cpp). Safe to use from several threads at once once set up.
#pragma once

#include <string>
#include <svgpp/definitions.hpp>
#include <svgpp/factory/unitless_length.hpp>

#include "drawing_text.h"
#include "failures.h"

namespace tape::print {

// Lengths in user units: CSS px, absolute units at 96 px to the inch, percentages of the svg element's
// viewBox (or of its box when it has none, set_viewport_size). Lengths in em and ex would need the page's
// font: reading one throws GeneralFailure(FONT_RELATIVE_LENGTH_TEXT).
class LengthFactory : public svgpp::factory::length::unitless<> {
 public:
  using unitless::create_length;
  [[noreturn]] double create_length(double, svgpp::tag::length_units::em) const { refuse_font_relative(); }
  [[noreturn]] double create_length(double, svgpp::tag::length_units::ex) const { refuse_font_relative(); }

 private:
  [[noreturn]] static void refuse_font_relative() {
    throw GeneralFailure(std::string(FONT_RELATIVE_LENGTH_TEXT));
  }
};

}  // namespace tape::print
