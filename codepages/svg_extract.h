// Extraction of the svg elements of a code page: a lenient HTML parse and our own serialiser, or a direct
// path for pages in the plain shape the code-page maker writes. Pure functions of the page bytes, safe from
// any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct GumboInternalOutput;

namespace tape {

// More elements open at once than any drawing needs; a page that nests deeper is refused before it is parsed,
// so that reading a page takes time in proportion to its size (a lenient parser's work per element grows with
// the depth). Tags left unclosed count as open.
inline constexpr std::size_t MAX_PAGE_DEPTH = 1000;

struct SvgExtract {
  std::string markup;         // every svg element in document order, each followed by a line feed
  std::size_t svg_count = 0;  // how many svg elements were found
};

// Extraction from the page's bytes: UTF-8 check, CR LF and lone CR to LF, lenient HTML parse, text elements
// removed, svg elements serialised with attributes in the form name="value". Throws GeneralFailure naming the
// offending byte and its position when the bytes are not valid UTF-8, and when the page nests elements deeper
// than MAX_PAGE_DEPTH.
[[nodiscard]] SvgExtract extract_svg(std::string_view page_bytes);

// extract_svg for a page that must hold exactly one drawing: the svg elements are counted first, and a page
// with any other count comes back with that count and no markup. Nested svg elements are each written again
// inside every svg around them, so building the markup of such a page could take time and memory growing with
// the square of the page.
[[nodiscard]] SvgExtract extract_single_svg(std::string_view page_bytes);

}  // namespace tape

// The parse and the serialisation apart, so that the pipeline benchmark and the tests can reach each one.
namespace tape::detail {

// The most elements open at once in `html`, read from its tags alone in one pass: start tags open an element
// unless they close themselves or are HTML void elements, end tags close one; comments, declarations and the
// content of script, style, textarea and title are skipped.
[[nodiscard]] std::size_t nesting_depth(std::string_view html);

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

}  // namespace tape::detail
