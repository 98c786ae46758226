/*
 * Makes the edit in one pass over the text, without building a tree. One helper finds the root
 * start tag, another records its attributes as offsets into the markup, and the public function
 * splices the declarations in at those offsets and copies every other byte through. When either
 * helper fails, the markup is returned as it came, so neither has to report an error.
 */
#include "standalone_svg.h"

#include <optional>
#include <vector>

namespace tape::print {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Where the root element's start tag begins: after white space and comments, or npos.
std::size_t root_start(std::string_view markup) {
  std::size_t at = 0;
  while (true) {
    while (at < markup.size() && is_space(markup[at])) ++at;
    if (markup.substr(at).starts_with("<!--")) {
      // The search starts past the opening four characters, so the dashes in "<!-->" don't also
      // count as the comment's end.
      const std::size_t end = markup.find("-->", at + 4);
      if (end == std::string_view::npos) return std::string_view::npos;
      at = end + 3;
      continue;
    }
    const std::string_view rest = markup.substr(at);
    // The character after the name must end it, so "<svgfoo" is no match.
    if (rest.starts_with("<svg") && rest.size() > 4 &&
        (is_space(rest[4]) || rest[4] == '>' || rest[4] == '/'))
      return at;
    return std::string_view::npos;
  }
}

// The name is a view into the markup and the offsets count from its start, so both hold only while
// that text lives.
struct Attribute {
  std::string_view name;
  std::size_t value_begin = 0;  // in the markup, inside the quotes
  std::size_t value_end = 0;
  bool has_value = false;  // a bare name has none
  bool quoted = false;
};

struct StartTag {
  std::vector<Attribute> attributes;
  std::size_t name_end = 0;  // just after "<svg"
};

// The attributes of the start tag at `at`, as the code pipeline writes them (name="value"), though single
// quotes and bare names are read too. nullopt when the tag never ends.
std::optional<StartTag> read_start_tag(std::string_view markup, std::size_t at) {
  StartTag tag;
  std::size_t i = at + 4;
  tag.name_end = i;
  while (true) {
    while (i < markup.size() && is_space(markup[i])) ++i;
    if (i >= markup.size()) return std::nullopt;
    if (markup[i] == '>' || markup[i] == '/') return tag;
    const std::size_t name_begin = i;
    while (i < markup.size() && !is_space(markup[i]) && markup[i] != '=' && markup[i] != '>' &&
           markup[i] != '/')
      ++i;
    // Both offsets start just after the name, so a bare name has an empty value there, which is
    // where a value can be inserted.
    Attribute attribute{markup.substr(name_begin, i - name_begin), i, i};
    while (i < markup.size() && is_space(markup[i])) ++i;
    if (i < markup.size() && markup[i] == '=') {
      attribute.has_value = true;
      ++i;
      while (i < markup.size() && is_space(markup[i])) ++i;
      if (i >= markup.size()) return std::nullopt;
      const char quote = markup[i];
      if (quote == '"' || quote == '\'') {
        // Searching for the same quote lets a value hold ">", "/" or the other kind of quote
        // without ending the tag.
        const std::size_t end = markup.find(quote, i + 1);
        if (end == std::string_view::npos) return std::nullopt;
        attribute.value_begin = i + 1;
        attribute.value_end = end;
        attribute.quoted = true;
        i = end + 1;
      } else {
        attribute.value_begin = i;
        while (i < markup.size() && !is_space(markup[i]) && markup[i] != '>') ++i;
        attribute.value_end = i;
      }
    }
    // The name is empty when "=" stands where a name should begin.
    if (attribute.name.empty()) return std::nullopt;
    tag.attributes.push_back(attribute);
  }
}

}  // namespace

std::string standalone_svg(std::string_view markup) {
  const std::size_t at = root_start(markup);
  if (at == std::string_view::npos) return std::string(markup);
  const std::optional<StartTag> tag = read_start_tag(markup, at);
  if (!tag) return std::string(markup);

  // Points into the tag's attribute vector, which stays unchanged until the function returns.
  const Attribute* xmlns = nullptr;
  bool declares_xlink = false;
  for (const Attribute& attribute : tag->attributes) {
    if (attribute.name == "xmlns") xmlns = &attribute;
    if (attribute.name == "xmlns:xlink") declares_xlink = true;
  }
  std::string added;
  if (!xmlns) added += " xmlns=\"" + std::string(SVG_NAMESPACE) + "\"";
  // Searches the whole markup, text and comments included; a match there adds a declaration that
  // goes unused.
  if (!declares_xlink && markup.find("xlink:") != std::string_view::npos) {
    added += " xmlns:xlink=\"" + std::string(XLINK_NAMESPACE) + "\"";
  }

  std::string result;
  result.reserve(markup.size() + added.size() + SVG_NAMESPACE.size());
  result.append(markup.substr(0, tag->name_end));
  result += added;
  if (xmlns && markup.substr(xmlns->value_begin, xmlns->value_end - xmlns->value_begin) != SVG_NAMESPACE) {
    result.append(markup.substr(tag->name_end, xmlns->value_begin - tag->name_end));
    // A bare "<svg xmlns>" has both offsets at 10, so "=" and the quoted namespace go in just
    // before ">".
    if (!xmlns->has_value) result += '=';
    // A quoted value keeps its own quotes, single or double, since the offsets lie inside them.
    result += xmlns->quoted ? std::string(SVG_NAMESPACE) : "\"" + std::string(SVG_NAMESPACE) + "\"";
    result.append(markup.substr(xmlns->value_end));
  } else {
    result.append(markup.substr(tag->name_end));
  }
  return result;
}

}  // namespace tape::print
