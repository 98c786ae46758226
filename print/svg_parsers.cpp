// SVG++'s value parsers (Boost.Spirit grammars), instantiated once here for what svg_drawing.cpp reads,
// rather than in it: the two units compile apart, each in less memory, and this one, which never changes,
// comes from the compiler cache. The build defines SVGPP_USE_EXTERNAL_*_PARSER for both.

#include <svgpp/factory/color.hpp>
#include <svgpp/factory/icc_color_stub.hpp>
#include <svgpp/parser/external_function/parse_all_impl.hpp>

#include "svg_lengths.h"

SVGPP_PARSE_PATH_DATA_IMPL(const char*, double)
SVGPP_PARSE_TRANSFORM_IMPL(const char*, double)
SVGPP_PARSE_PAINT_IMPL(const char*, svgpp::factory::color::default_factory,
                       svgpp::factory::icc_color::default_factory)
SVGPP_PARSE_COLOR_IMPL(const char*, svgpp::factory::color::default_factory,
                       svgpp::factory::icc_color::default_factory)
SVGPP_PARSE_PRESERVE_ASPECT_RATIO_IMPL(const char*)
SVGPP_PARSE_MISC_IMPL(const char*, double)
SVGPP_PARSE_LENGTH_IMPL(const char*, tape::print::LengthFactory)
