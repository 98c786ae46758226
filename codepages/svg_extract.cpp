// Extraction of the svg elements of a code page: gumbo builds the tree, and a small serializer of our own
// writes each svg back out, skipping text elements on the way instead of editing gumbo's tree. Pages in the
// code-page maker's plain shape take a direct path (simple_svg_page.cpp) that gives the same markup.

#include "svg_extract.h"

#include <gumbo.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "code_page_text.h"
#include "failures.h"
#include "simple_svg_page.h"
#include "thread_own.h"
#include "unicode_text.h"

namespace tape {

namespace {

// Gumbo makes many small allocations and frees them one by one; a bump allocator released in one piece makes
// parsing markedly faster and lets us skip gumbo_destroy_output. The first block stays with the thread
// between pages, so a typical page allocates nothing from the system.
class ParseArena {
 public:
  ParseArena() = default;
  ParseArena(const ParseArena&) = delete;
  ParseArena& operator=(const ParseArena&) = delete;

  // Forgets every allocation; keeps the first block unless an unusually large page made it huge.
  void reset() {
    if (!blocks_.empty() && blocks_.front().size > kMaxKeptBlock) blocks_.clear();
    if (blocks_.size() > 1) blocks_.erase(blocks_.begin() + 1, blocks_.end());
    used_ = 0;
  }

  // A failed allocation throws through gumbo's frames; gumbo holds nothing that the arena does not own.
  static void* allocate(void* self, std::size_t size) { return static_cast<ParseArena*>(self)->take(size); }
  static void deallocate(void*, void*) {}

 private:
  static constexpr std::size_t kAlign = alignof(std::max_align_t);
  static constexpr std::size_t kFirstBlock = 128 * 1024;
  static constexpr std::size_t kMaxKeptBlock = 1024 * 1024;

  struct Block {
    std::unique_ptr<std::byte[]> data;
    std::size_t size;
  };

  void* take(std::size_t size) {
    size = (size + kAlign - 1) & ~(kAlign - 1);
    if (blocks_.empty() || blocks_.back().size - used_ < size) {
      const std::size_t block_size = std::max(blocks_.empty() ? kFirstBlock : 2 * blocks_.back().size, size);
      // operator new[] for std::byte returns memory aligned for max_align_t.
      blocks_.push_back(Block{std::unique_ptr<std::byte[]>(new std::byte[block_size]), block_size});
      used_ = 0;
    }
    void* result = blocks_.back().data.get() + used_;
    used_ += size;
    return result;
  }

  std::vector<Block> blocks_;
  std::size_t used_ = 0;
};

// One page at a time per thread: nothing inside a parse calls back into extraction.
[[nodiscard]] ParseArena& parse_arena() { return thread_own<ParseArena>(); }

[[nodiscard]] bool is_element(const GumboNode* node) {
  return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

[[nodiscard]] const GumboVector& children_of(const GumboNode* node) {
  return node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
}

[[nodiscard]] const GumboNode* child_at(const GumboVector& children, unsigned i) {
  return static_cast<const GumboNode*>(children.data[i]);
}

// The tag name as written in the source, without "<", attributes or "/>".
[[nodiscard]] std::string_view source_tag_name(const GumboElement& element) {
  GumboStringPiece piece = element.original_tag;
  gumbo_tag_from_original_text(&piece);
  return {piece.data, piece.length};
}

[[nodiscard]] bool equals_ignoring_ascii_case(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// "text" is no HTML tag, so gumbo files it under GUMBO_TAG_UNKNOWN in every namespace.
[[nodiscard]] bool is_text_element(const GumboNode* node) {
  return is_element(node) && node->v.element.tag == GUMBO_TAG_UNKNOWN &&
         equals_ignoring_ascii_case(source_tag_name(node->v.element), "text");
}

[[nodiscard]] bool has_kept_children(const GumboNode* node) {
  const GumboVector& children = children_of(node);
  for (unsigned i = 0; i < children.length; ++i) {
    if (!is_text_element(child_at(children, i))) return true;
  }
  return false;
}

[[nodiscard]] bool is_void_html_element(const GumboElement& element) {
  if (element.tag_namespace != GUMBO_NAMESPACE_HTML) return false;
  switch (element.tag) {
    case GUMBO_TAG_AREA:
    case GUMBO_TAG_BASE:
    case GUMBO_TAG_BASEFONT:
    case GUMBO_TAG_BGSOUND:
    case GUMBO_TAG_BR:
    case GUMBO_TAG_COL:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_FRAME:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_IMG:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_KEYGEN:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_META:
    case GUMBO_TAG_PARAM:
    case GUMBO_TAG_SOURCE:
    case GUMBO_TAG_TRACK:
    case GUMBO_TAG_WBR:
      return true;
    default:
      return false;
  }
}

// Children of these HTML elements were parsed as raw text, so escaping them would change their content.
[[nodiscard]] bool holds_raw_text(const GumboNode* node) {
  if (node->type == GUMBO_NODE_DOCUMENT || node->v.element.tag_namespace != GUMBO_NAMESPACE_HTML)
    return false;
  switch (node->v.element.tag) {
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_NOFRAMES:
    case GUMBO_TAG_PLAINTEXT:
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_XMP:
      return true;
    default:
      return false;
  }
}

void append_lower(std::string& out, std::string_view name) {
  const std::size_t start = out.size();
  out.append(name);
  for (std::size_t i = start; i < out.size(); ++i) {
    if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
  }
}

// Tag names as the HTML parser defines them: lower case, except SVG names with capitals such as
// linearGradient, which gumbo leaves to the client (most SVG tags are GUMBO_TAG_UNKNOWN and only the source
// text holds them).
void append_tag_name(std::string& out, const GumboElement& element) {
  const std::string_view source_name = source_tag_name(element);
  if (element.tag_namespace == GUMBO_NAMESPACE_SVG && !source_name.empty()) {
    const GumboStringPiece piece{source_name.data(), source_name.size()};
    if (const char* svg_name = gumbo_normalize_svg_tagname(&piece)) {
      out.append(svg_name);
      return;
    }
  }
  if (element.tag != GUMBO_TAG_UNKNOWN) {
    out.append(gumbo_normalized_tagname(element.tag));
  } else {
    append_lower(out, source_name);
  }
}

// Escapes the characters that would end or break the value or text; `quote` adds the double quote.
void append_escaped(std::string& out, std::string_view text, bool quote) {
  std::size_t copied = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char* replacement;
    switch (text[i]) {
      case '&':
        replacement = "&amp;";
        break;
      case '<':
        replacement = "&lt;";
        break;
      case '>':
        replacement = "&gt;";
        break;
      case '"':
        if (!quote) continue;
        replacement = "&quot;";
        break;
      default:
        continue;
    }
    out.append(text.data() + copied, i - copied);
    out.append(replacement);
    copied = i + 1;
  }
  out.append(text.data() + copied, text.size() - copied);
}

void append_attribute(std::string& out, const GumboAttribute& attribute) {
  out += ' ';
  // Gumbo splits namespaced attributes of foreign elements (xlink:href) into a namespace and a local name.
  switch (attribute.attr_namespace) {
    case GUMBO_ATTR_NAMESPACE_XLINK:
      out.append("xlink:");
      break;
    case GUMBO_ATTR_NAMESPACE_XML:
      out.append("xml:");
      break;
    case GUMBO_ATTR_NAMESPACE_XMLNS:
      if (std::strcmp(attribute.name, "xmlns") != 0) out.append("xmlns:");
      break;
    case GUMBO_ATTR_NAMESPACE_NONE:
      break;
  }
  out.append(attribute.name);
  out.append("=\"");
  append_escaped(out, attribute.value, true);
  out += '"';
}

void append_start_tag(std::string& out, const GumboElement& element, bool self_closing) {
  out += '<';
  append_tag_name(out, element);
  const GumboVector& attributes = element.attributes;
  for (unsigned i = 0; i < attributes.length; ++i) {
    append_attribute(out, *static_cast<const GumboAttribute*>(attributes.data[i]));
  }
  out.append(self_closing ? "/>" : ">");
}

void append_end_tag(std::string& out, const GumboElement& element) {
  out.append("</");
  append_tag_name(out, element);
  out += '>';
}

void append_leaf(std::string& out, const GumboNode* node, const GumboNode* parent) {
  switch (node->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_CDATA:
    case GUMBO_NODE_WHITESPACE:
      if (holds_raw_text(parent)) {
        out.append(node->v.text.text);
      } else {
        append_escaped(out, node->v.text.text, false);
      }
      break;
    case GUMBO_NODE_COMMENT:
      out.append("<!--");
      out.append(node->v.text.text);
      out.append("-->");
      break;
    default:
      break;
  }
}

struct Frame {
  const GumboNode* node;
  unsigned next_child;
};

// Writes one element with everything inside it except text elements. Iterative, so that a deeply nested page
// cannot exhaust the call stack.
void serialize_element(std::string& out, const GumboNode* root, std::vector<Frame>& stack) {
  const auto open = [&](const GumboNode* node) {
    const GumboElement& element = node->v.element;
    if (is_void_html_element(element)) {
      append_start_tag(out, element, false);
    } else if (element.tag_namespace != GUMBO_NAMESPACE_HTML && !has_kept_children(node)) {
      append_start_tag(out, element, true);
    } else {
      append_start_tag(out, element, false);
      stack.push_back(Frame{node, 0});
    }
  };
  stack.clear();
  open(root);
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const GumboVector& children = frame.node->v.element.children;
    if (frame.next_child == children.length) {
      append_end_tag(out, frame.node->v.element);
      stack.pop_back();
      continue;
    }
    const GumboNode* child = child_at(children, frame.next_child++);
    if (is_element(child)) {
      if (!is_text_element(child)) open(child);  // may invalidate `frame`
    } else {
      append_leaf(out, child, frame.node);
    }
  }
}

[[nodiscard]] std::string to_line_feeds(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      result += text[i];
    } else {
      result += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  return result;
}

[[noreturn]] void fail_decoding(std::string_view bytes, std::size_t position) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto byte = static_cast<unsigned char>(bytes[position]);
  const char hex[] = {'0', 'x', kHex[byte >> 4], kHex[byte & 0xF], '\0'};
  throw GeneralFailure(undecodable_byte_text(position, hex));
}

}  // namespace

namespace detail {

namespace {

[[nodiscard]] bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

[[nodiscard]] bool is_void_tag(std::string_view lower_name) {
  static constexpr std::string_view VOID_TAGS[] = {"area",  "base",  "basefont", "bgsound", "br",    "col",
                                                   "embed", "frame", "hr",       "img",     "input", "keygen",
                                                   "link",  "meta",  "param",    "source",  "track", "wbr"};
  return std::find(std::begin(VOID_TAGS), std::end(VOID_TAGS), lower_name) != std::end(VOID_TAGS);
}

[[nodiscard]] bool holds_raw_text_tag(std::string_view lower_name) {
  return lower_name == "script" || lower_name == "style" || lower_name == "textarea" || lower_name == "title";
}

// Where the tag that starts at `from` ("<" and a name) ends: after its ">", quoted attribute values skipped.
[[nodiscard]] std::size_t tag_end(std::string_view html, std::size_t from) {
  char quote = 0;
  for (std::size_t i = from; i < html.size(); ++i) {
    const char c = html[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return html.size();
}

[[nodiscard]] std::size_t find_ignoring_case(std::string_view html, std::string_view lower,
                                             std::size_t from) {
  for (std::size_t i = from; i + lower.size() <= html.size(); ++i) {
    if (equals_ignoring_ascii_case(html.substr(i, lower.size()), lower)) return i;
  }
  return html.size();
}

}  // namespace

std::size_t nesting_depth(std::string_view html) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  std::size_t i = 0;
  while ((i = html.find('<', i)) != std::string_view::npos) {
    const std::string_view rest = html.substr(i);
    if (rest.starts_with("<!--")) {
      const std::size_t end = html.find("-->", i + 4);
      i = end == std::string_view::npos ? html.size() : end + 3;
    } else if (rest.starts_with("</")) {
      if (depth > 0) --depth;
      i = tag_end(html, i + 2);
    } else if (rest.size() > 1 && (rest[1] == '!' || rest[1] == '?')) {
      i = tag_end(html, i + 2);
    } else if (rest.size() > 1 && is_ascii_letter(rest[1])) {
      std::size_t name_end = i + 1;
      while (name_end < html.size() && html[name_end] != '>' && html[name_end] != '/' &&
             html[name_end] != ' ' && html[name_end] != '\t' && html[name_end] != '\n' &&
             html[name_end] != '\f') {
        ++name_end;
      }
      std::string name;
      append_lower(name, html.substr(i + 1, name_end - i - 1));
      i = tag_end(html, name_end);
      const bool closes_itself = i >= 2 && html[i - 1] == '>' && html[i - 2] == '/';
      if (holds_raw_text_tag(name)) {
        // Its content is text up to its end tag, which closes it.
        const std::size_t end_tag = find_ignoring_case(html, "</" + name, i);
        i = end_tag == html.size() ? end_tag : tag_end(html, end_tag + 2);
      } else if (!closes_itself && !is_void_tag(name)) {
        deepest = std::max(deepest, ++depth);
      }
    } else {
      ++i;
    }
  }
  return deepest;
}

ParsedHtml::ParsedHtml(std::string_view html) {
  if (html.size() > UINT_MAX) throw GeneralFailure(PAGE_TOO_LARGE_TEXT);
  if (nesting_depth(html) > MAX_PAGE_DEPTH) {
    throw GeneralFailure(nested_too_deep_text(MAX_PAGE_DEPTH));
  }
  parse_arena().reset();
  GumboOptions options = kGumboDefaultOptions;
  options.allocator = &ParseArena::allocate;
  options.deallocator = &ParseArena::deallocate;
  options.userdata = &parse_arena();
  // Parse errors are repaired by the parser; recording them would only cost time.
  options.max_errors = 0;
  output_ = gumbo_parse_with_options(&options, html.data(), html.size());
  html_size_ = html.size();
  if (output_ == nullptr) throw GeneralFailure(PARSE_FAILED_TEXT);
}

ParsedHtml::~ParsedHtml() { parse_arena().reset(); }

// Calls visit(svg element) for every svg element of the tree in document order, outside text elements. The
// walk is pre-order and goes on into each svg, so a nested svg is visited after its parent.
template <typename Visit>
void for_each_svg(const GumboNode* document, Visit visit) {
  std::vector<Frame> walk;
  walk.reserve(32);
  walk.push_back(Frame{document, 0});
  while (!walk.empty()) {
    Frame& frame = walk.back();
    const GumboVector& children = children_of(frame.node);
    if (frame.next_child == children.length) {
      walk.pop_back();
      continue;
    }
    const GumboNode* child = child_at(children, frame.next_child++);
    if (!is_element(child) || is_text_element(child)) continue;
    if (child->v.element.tag == GUMBO_TAG_SVG) visit(child);
    walk.push_back(Frame{child, 0});  // invalidates `frame`
  }
}

SvgExtract ParsedHtml::svg_elements() const {
  SvgExtract result;
  result.markup.reserve(html_size_ + 256);
  std::vector<Frame> serialize_stack;
  serialize_stack.reserve(32);
  for_each_svg(output_->document, [&](const GumboNode* svg) {
    serialize_element(result.markup, svg, serialize_stack);
    result.markup += '\n';
    ++result.svg_count;
  });
  return result;
}

std::size_t ParsedHtml::svg_count() const {
  std::size_t count = 0;
  for_each_svg(output_->document, [&count](const GumboNode*) { ++count; });
  return count;
}

}  // namespace detail

namespace {

// The page as the parser must see it: valid UTF-8 (else a failure naming the byte) with line feeds only.
std::string_view prepared_html(std::string_view page_bytes, std::string& converted) {
  if (const auto bad = detail::first_invalid_utf8(page_bytes)) fail_decoding(page_bytes, *bad);
  if (page_bytes.find('\r') == std::string_view::npos) return page_bytes;
  converted = to_line_feeds(page_bytes);
  return converted;
}

}  // namespace

SvgExtract extract_svg(std::string_view page_bytes) {
  std::string converted;
  const std::string_view html = prepared_html(page_bytes, converted);
  if (auto simple = detail::extract_simple_page(html)) return std::move(*simple);
  return detail::ParsedHtml(html).svg_elements();
}

SvgExtract extract_single_svg(std::string_view page_bytes) {
  std::string converted;
  const std::string_view html = prepared_html(page_bytes, converted);
  if (auto simple = detail::extract_simple_page(html)) return std::move(*simple);
  const detail::ParsedHtml parsed(html);
  const std::size_t count = parsed.svg_count();
  if (count != 1) return SvgExtract{std::string(), count};
  return parsed.svg_elements();
}

}  // namespace tape
