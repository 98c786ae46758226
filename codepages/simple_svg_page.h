// The direct extraction of a code page in the plain shape the code-page maker writes, without building a
// tree. Pure functions, safe from any thread.
#pragma once

#include <optional>
#include <string_view>

#include "svg_extract.h"

namespace tape::detail {

// The extraction of a page in the plain shape the code-page maker writes (plain head tags, one svg holding
// self-closing shapes with plain attributes and text captions, closing tags), written straight from the
// source; nullopt for any page outside that shape. What it returns equals ParsedHtml(html).svg_elements().
// REQUIRES: html is valid UTF-8 with line feeds only.
[[nodiscard]] std::optional<SvgExtract> extract_simple_page(std::string_view html);

}  // namespace tape::detail
