// A processed drawing as an SVG document of its own. Inside an HTML page an svg element needs no namespace
// declarations: the HTML parser puts it and its prefixed attributes (xlink:href) into their namespaces. An
// XML reader such as librsvg needs them written out. Pure function, safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace tape::print {

inline constexpr std::string_view SVG_NAMESPACE = "http://www.w3.org/2000/svg";
inline constexpr std::string_view XLINK_NAMESPACE = "http://www.w3.org/1999/xlink";

// `markup` with the root svg start tag declaring what an HTML parser would have given it: xmlns set to the
// SVG namespace (added when missing, its value replaced when it names another namespace, which an HTML parser
// ignores), and xmlns:xlink added when the markup uses the xlink prefix without declaring it on the root.
// Nothing else changes. Markup that does not begin (after white space and comments) with an svg start tag
// comes back as it is.
[[nodiscard]] std::string standalone_svg(std::string_view markup);

}  // namespace tape::print
