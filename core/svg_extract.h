// The ways extract_svg takes a page apart, reachable one by one for the pipeline benchmark and the tests: the
// parse and the serialisation (apart, so that each can be timed), and the direct path for plain pages.
// Internal to the core.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "code_pipeline.h"

struct GumboInternalOutput;

namespace tape::detail {

// The element tree of a lenient HTML parse. Its memory belongs to the calling thread's parse arena, so a
// thread holds one ParsedHtml at a time. Throws GeneralFailure when the parser gives up. REQUIRES: html is
// valid UTF-8 with line feeds only (extract_svg sees to both).
class ParsedHtml {
 public:
  explicit ParsedHtml(std::string_view html);
  ~ParsedHtml();
  ParsedHtml(const ParsedHtml&) = delete;
  ParsedHtml& operator=(const ParsedHtml&) = delete;

  // Every svg element of the tree in document order, without text elements, each followed by a line feed.
  [[nodiscard]] SvgExtract svg_elements() const;

  // How many svg elements svg_elements() would write, found without writing any.
  [[nodiscard]] std::size_t svg_count() const;

 private:
  GumboInternalOutput* output_ = nullptr;
  std::size_t html_size_ = 0;
};

// The extraction of a page in the plain shape the code-page maker writes (plain head tags, one svg holding
// self-closing shapes with plain attributes and text captions, closing tags), written straight from the
// source; nullopt for any page outside that shape. What it returns equals ParsedHtml(html).svg_elements().
// REQUIRES: as for ParsedHtml.
[[nodiscard]] std::optional<SvgExtract> extract_simple_page(std::string_view html);

}  // namespace tape::detail
