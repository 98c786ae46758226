#include "simple_svg_page.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The extraction of a page in the plain shape the code-page maker writes, without building a tree: a head of
// plain tags, one svg of self-closing shapes and text captions, and closing tags. For such a page the HTML
// tree construction is fully determined, so the markup can be written straight from the source; anything
// outside the shape, however harmless, is declined and goes through the parser instead. What is accepted must
// give exactly what the parser and serializer give; the differential test holds the two together.
namespace tape::detail {

namespace {

// Tags that may stand before the svg and after it: none opens an element whose content is parsed differently,
// and none can hold an svg. The title's content is plain text (checked on the way).
constexpr std::array<std::string_view, 6> OUTER_TAGS = {"html", "head", "meta", "title", "body", "link"};

// Shapes kept inside the svg: svg elements whose names need no case adjustment and that never break out of
// foreign content.
constexpr std::array<std::string_view, 7> SHAPES = {"rect", "circle",  "ellipse", "line",
                                                    "path", "polygon", "polyline"};

// Attributes of kept elements, by their lower-case name: none is renamed by the HTML parser's SVG attribute
// table or namespaced, apart from the two handled explicitly (viewbox and xmlns).
// clang-format off
constexpr std::array<std::string_view, 28> PLAIN_ATTRIBUTES = {
    "x", "y", "width", "height", "fill", "stroke", "stroke-width", "d", "points", "transform", "id", "class",
    "rx", "ry", "cx", "cy", "r", "x1", "y1", "x2", "y2", "opacity", "fill-opacity", "fill-rule", "version",
    "shape-rendering", "stroke-linecap", "stroke-linejoin"};
// clang-format on

template <std::size_t N>
[[nodiscard]] bool one_of(std::string_view name, const std::array<std::string_view, N>& names) {
  for (const std::string_view candidate : names) {
    if (candidate == name) return true;
  }
  return false;
}

[[nodiscard]] bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f'; }

[[nodiscard]] bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

[[nodiscard]] bool plain_value_char(char c) {
  return (c >= ' ' && c <= '~' && c != '&' && c != '<' && c != '>') || c == '\t' || c == '\n' || c == '\f';
}

[[nodiscard]] char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

[[nodiscard]] bool starts_with_ignoring_case(std::string_view text, std::size_t pos,
                                             std::string_view lower_prefix) {
  if (text.size() - pos < lower_prefix.size()) return false;
  for (std::size_t i = 0; i < lower_prefix.size(); ++i) {
    if (lower(text[pos + i]) != lower_prefix[i]) return false;
  }
  return true;
}

struct Attribute {
  std::string name;  // lower case
  std::string_view value;
};

// A cursor over the page that gives up (returns false) at the first thing outside the accepted shape.
class Scanner {
 public:
  explicit Scanner(std::string_view page) : page_(page) {}

  [[nodiscard]] bool at_end() const { return pos_ >= page_.size(); }
  [[nodiscard]] bool looking_at(std::string_view text) const { return page_.substr(pos_).starts_with(text); }

  // Moves past `text` when it comes next.
  [[nodiscard]] bool take(std::string_view text) {
    if (!looking_at(text)) return false;
    pos_ += text.size();
    return true;
  }

  // Text up to the next '<' (or the end): what it spans.
  [[nodiscard]] std::string_view text_run() {
    const std::size_t start = pos_;
    const std::size_t next = page_.find('<', pos_);
    pos_ = next == std::string_view::npos ? page_.size() : next;
    return page_.substr(start, pos_ - start);
  }

  void skip_spaces() {
    while (pos_ < page_.size() && is_space(page_[pos_])) ++pos_;
  }

  // A tag name of letters, digits and '-', in lower case; empty when there is none.
  [[nodiscard]] std::string name() {
    std::string result;
    while (pos_ < page_.size() && is_name_char(page_[pos_])) result += lower(page_[pos_++]);
    return result;
  }

  // Attributes up to '>' or "/>", each name="value" after white space; `self_closing` tells which end was
  // found. Strict: values in double quotes, of printable ASCII, tabs, line feeds and form feeds, and without
  // the characters an entity or escaping would change (the parser replaces control characters and
  // noncharacters, and a value outside ASCII is not worth telling those apart).
  [[nodiscard]] bool strict_attributes(std::vector<Attribute>& attributes, bool& self_closing) {
    for (;;) {
      const std::size_t before_space = pos_;
      skip_spaces();
      if (looking_at("/>") || looking_at(">")) {
        self_closing = looking_at("/>");
        pos_ += self_closing ? 2 : 1;
        return true;
      }
      if (pos_ == before_space) return false;  // attributes must be separated by white space
      Attribute attribute{name(), {}};
      if (attribute.name.empty() || !looking_at("=\"")) return false;
      pos_ += 2;
      const std::size_t value_start = pos_;
      while (pos_ < page_.size() && page_[pos_] != '"') {
        if (!plain_value_char(page_[pos_])) return false;
        ++pos_;
      }
      if (at_end()) return false;
      attribute.value = page_.substr(value_start, pos_ - value_start);
      ++pos_;
      for (const Attribute& earlier : attributes) {
        if (earlier.name == attribute.name) return false;  // the parser would drop the repeat
      }
      attributes.push_back(std::move(attribute));
    }
  }

  // Attributes of an outer tag, up to '>' or "/>": names alone or with quoted values. Only where the tag ends
  // matters here, so the values are not examined beyond their quotes.
  [[nodiscard]] bool outer_attributes() {
    for (;;) {
      skip_spaces();
      if (looking_at("/>") || looking_at(">")) {
        pos_ += looking_at("/>") ? 2 : 1;
        return true;
      }
      if (name().empty()) return false;
      skip_spaces();
      if (!looking_at("=")) continue;
      ++pos_;
      skip_spaces();
      if (at_end()) return false;
      const char quote = page_[pos_];
      if (quote != '"' && quote != '\'') return false;
      const std::size_t close = page_.find(quote, pos_ + 1);
      if (close == std::string_view::npos) return false;
      pos_ = close + 1;
    }
  }

  // One outer tag at '<': a start or end tag of OUTER_TAGS, or the doctype. A title's plain-text content and
  // its end tag are taken with it.
  [[nodiscard]] bool outer_tag() {
    if (starts_with_ignoring_case(page_, pos_, "<!doctype")) {
      pos_ += 9;
      while (pos_ < page_.size() && (is_space(page_[pos_]) || is_name_char(page_[pos_]))) ++pos_;
      if (!looking_at(">")) return false;
      ++pos_;
      return true;
    }
    ++pos_;
    const bool end_tag = looking_at("/");
    if (end_tag) ++pos_;
    const std::string tag = name();
    if (!one_of(tag, OUTER_TAGS)) return false;
    if (end_tag) {
      skip_spaces();
      if (!looking_at(">")) return false;
      ++pos_;
      return true;
    }
    if (!outer_attributes()) return false;
    if (tag == "title") {
      const std::string_view title = text_run();
      if (title.find('\0') != std::string_view::npos) return false;
      if (!starts_with_ignoring_case(page_, pos_, "</title>")) return false;
      pos_ += 8;
    }
    return true;
  }

 private:
  std::string_view page_;
  std::size_t pos_ = 0;
};

void append_attributes(std::string& out, const std::vector<Attribute>& attributes) {
  for (const Attribute& attribute : attributes) {
    out += ' ';
    out += attribute.name == "viewbox" ? "viewBox" : attribute.name;
    out += "=\"";
    out += attribute.value;
    out += '"';
  }
}

[[nodiscard]] bool plain_attributes(const std::vector<Attribute>& attributes) {
  for (const Attribute& attribute : attributes) {
    if (!one_of(attribute.name, PLAIN_ATTRIBUTES) && attribute.name != "viewbox" &&
        attribute.name != "xmlns") {
      return false;
    }
  }
  return true;
}

[[nodiscard]] bool only_spaces(std::string_view text) {
  for (const char c : text) {
    if (!is_space(c)) return false;
  }
  return true;
}

// Text outside the svg: anything but a NUL, which the parser would replace.
[[nodiscard]] bool outer_text(std::string_view text) { return text.find('\0') == std::string_view::npos; }

}  // namespace

std::optional<SvgExtract> extract_simple_page(std::string_view html) {
  Scanner scan(html);
  // Before the svg: text and outer tags.
  for (;;) {
    if (!outer_text(scan.text_run()) || scan.at_end()) return std::nullopt;
    if (scan.take("<svg")) break;
    if (!scan.outer_tag()) return std::nullopt;
  }

  // The svg's start tag, then its children: white space, shapes and captions, up to its end tag.
  SvgExtract result;
  std::string& out = result.markup;
  out.reserve(html.size());
  std::vector<Attribute> attributes;
  bool self_closing = false;
  if (!scan.strict_attributes(attributes, self_closing) || self_closing || !plain_attributes(attributes)) {
    return std::nullopt;
  }
  out += "<svg";
  append_attributes(out, attributes);
  const std::size_t children_start = out.size();
  out += '>';
  bool has_children = false;
  for (;;) {
    const std::string_view space = scan.text_run();
    if (!only_spaces(space) || scan.at_end()) return std::nullopt;
    out += space;
    has_children = has_children || !space.empty();
    if (scan.take("</svg>")) break;
    if (!scan.take("<")) return std::nullopt;
    const std::string tag = scan.name();
    attributes.clear();
    if (!scan.strict_attributes(attributes, self_closing)) return std::nullopt;
    if (tag == "text") {
      // A caption is dropped with its content, which must be plain text.
      if (self_closing) return std::nullopt;
      const std::string_view caption = scan.text_run();
      if (caption.find('\0') != std::string_view::npos || !scan.take("</text>")) return std::nullopt;
      continue;
    }
    if (!one_of(tag, SHAPES) || !self_closing || !plain_attributes(attributes)) return std::nullopt;
    out += '<';
    out += tag;
    append_attributes(out, attributes);
    out += "/>";
    has_children = true;
  }
  if (has_children) {
    out += "</svg>";
  } else {
    out.replace(children_start, std::string::npos,
                "/>");  // an element with nothing kept inside closes itself
  }
  out += '\n';
  result.svg_count = 1;

  // After the svg: text and closing tags only.
  for (;;) {
    if (!outer_text(scan.text_run())) return std::nullopt;
    if (scan.at_end()) return result;
    if (!scan.take("</")) return std::nullopt;
    const std::string tag = scan.name();
    scan.skip_spaces();
    if ((tag != "body" && tag != "html") || !scan.take(">")) return std::nullopt;
  }
}

}  // namespace tape::detail
