#include "svg_tree.h"

#include <gumbo.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <memory>
#include <svgpp/parser/css_style_iterator.hpp>

#include "drawing_text.h"
#include "failures.h"
#include "print_geometry.h"

namespace tape::print {

namespace {

// clang-format off
constexpr std::array<std::string_view, 16> DRAWN_PROPERTIES = {
    "fill", "fill-opacity", "fill-rule", "stroke", "stroke-width", "stroke-opacity", "stroke-linecap",
    "stroke-linejoin", "stroke-miterlimit", "stroke-dasharray", "stroke-dashoffset", "opacity", "color",
    "display", "visibility", "shape-rendering"};
// clang-format on

// Elements that paint nothing themselves, left out with what they hold.
constexpr std::array<std::string_view, 4> SKIPPED_ELEMENTS = {"title", "desc", "metadata", "defs"};

// The elements drawn below the svg element, with the attributes that give their geometry, and those without
// which a shape has no size (a rect needs both of its own, an ellipse both or neither).
struct DrawnElement {
  std::string_view name;
  std::array<std::string_view, 6> geometry;
  std::array<std::string_view, 2> sized_by;
};
constexpr std::array<DrawnElement, 8> DRAWN_ELEMENTS = {{
    {"g", {}, {}},
    {"rect", {"x", "y", "width", "height", "rx", "ry"}, {"width", "height"}},
    {"circle", {"cx", "cy", "r"}, {"r"}},
    {"ellipse", {"cx", "cy", "rx", "ry"}, {"rx", "ry"}},
    {"line", {"x1", "y1", "x2", "y2"}, {}},
    {"polyline", {"points"}, {"points"}},
    {"polygon", {"points"}, {"points"}},
    {"path", {"d"}, {"d"}},
}};

// Attributes that change nothing drawn.
constexpr std::array<std::string_view, 3> INERT_ATTRIBUTES = {"id", "version", "baseProfile"};

template <std::size_t N>
bool one_of(std::string_view name, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

[[noreturn]] void refuse(const std::string& reason) { throw GeneralFailure(reason); }

// Gumbo's many small allocations come from blocks freed together with the arena, so that no tree is ever
// freed node by node (gumbo does that recursively, as deep as the markup nests) and a drawing costs a few
// allocations rather than hundreds.
class GumboArena {
 public:
  static void* allocate(void* self, std::size_t size) { return static_cast<GumboArena*>(self)->take(size); }
  static void deallocate(void*, void*) {}

 private:
  static constexpr std::size_t ALIGNMENT = alignof(std::max_align_t);
  static constexpr std::size_t BLOCK_SIZE = 64 * 1024;

  struct Block {
    std::unique_ptr<std::byte[]> bytes;
    std::size_t size;
  };

  void* take(std::size_t size) {
    size = (size + ALIGNMENT - 1) & ~(ALIGNMENT - 1);
    if (blocks_.empty() || blocks_.back().size - used_ < size) {
      const std::size_t block_size = std::max(BLOCK_SIZE, size);
      // new[] of std::byte gives memory aligned for any object.
      blocks_.push_back({std::unique_ptr<std::byte[]>(new std::byte[block_size]), block_size});
      used_ = 0;
    }
    void* result = blocks_.back().bytes.get() + used_;
    used_ += size;
    return result;
  }

  std::vector<Block> blocks_;
  std::size_t used_ = 0;
};

std::string lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

// The element's name as SVG spells it.
std::string element_name(const GumboElement& element) {
  GumboStringPiece piece = element.original_tag;
  if (piece.data == nullptr || piece.length == 0) return gumbo_normalized_tagname(element.tag);
  gumbo_tag_from_original_text(&piece);
  if (element.tag_namespace == GUMBO_NAMESPACE_SVG) {
    if (const char* svg_name = gumbo_normalize_svg_tagname(&piece)) return svg_name;
  }
  return lower(std::string_view(piece.data, piece.length));
}

bool is_element(const GumboNode* node) {
  return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

const GumboNode* child_at(const GumboVector& children, unsigned i) {
  return static_cast<const GumboNode*>(children.data[i]);
}

std::string_view trimmed(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// The svg element's width or height in CSS px, or none for a percentage. A length in em or ex would depend on
// the page's font, and zero draws nothing: both are refused, as is anything unreadable.
std::optional<double> root_length_px(std::string_view attribute, std::string_view value) {
  const std::string_view text = trimmed(value);
  std::string_view rest = text;
  if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
  double number = 0;
  const bool starts_as_number =
      !rest.empty() && ((rest.front() >= '0' && rest.front() <= '9') || rest.front() == '.' ||
                        (rest.front() == '-' && rest.size() > 1));
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
  if (!starts_as_number || error != std::errc() || rest.substr(0, 2) == "-+") {
    refuse(unreadable_value_text(attribute, value));
  }
  const std::string_view unit(end, static_cast<std::size_t>(rest.data() + rest.size() - end));
  double px_per_unit = 0;
  if (unit.empty() || unit == "px") {
    px_per_unit = 1;
  } else if (unit == "%") {
    if (number < 0) refuse(negative_value_text(attribute));
    return std::nullopt;
  } else if (unit == "mm") {
    px_per_unit = CSS_PX_PER_INCH / MM_PER_INCH;
  } else if (unit == "cm") {
    px_per_unit = CSS_PX_PER_INCH / (MM_PER_INCH / MM_PER_CM);
  } else if (unit == "in") {
    px_per_unit = CSS_PX_PER_INCH;
  } else if (unit == "pt") {
    px_per_unit = CSS_PX_PER_INCH / POINTS_PER_INCH;
  } else if (unit == "pc") {
    px_per_unit = 16;
  } else if (unit == "em" || unit == "ex") {
    refuse(std::string(FONT_RELATIVE_LENGTH_TEXT));
  } else {
    refuse(unreadable_value_text(attribute, value));
  }
  const double px = number * px_per_unit;
  if (!std::isfinite(px) || px / PX_PER_MM > MAX_PAGE_MM) refuse(std::string(UNUSABLE_NUMBER_TEXT));
  if (px < 0) refuse(negative_value_text(attribute));
  if (px == 0) refuse(std::string(EMPTY_SIZE_TEXT));
  return px;
}

void check_style(std::string_view element, std::string_view style) {
  for (svgpp::css_style_iterator<const char*> declaration(style.data(), style.data() + style.size());
       !declaration.eof(); ++declaration) {
    const std::string_view property(declaration->first.begin(), declaration->first.size());
    if (!is_drawn_property(property)) refuse(unsupported_property_text(element, property));
  }
}

class TreeReader {
 public:
  explicit TreeReader(SvgDrawingTree& tree) : tree_(tree) {}

  void read_root(const GumboNode* svg) {
    tree_.root.name = "svg";
    std::optional<std::string_view> width;
    std::optional<std::string_view> height;
    const GumboVector& attributes = svg->v.element.attributes;
    for (unsigned i = 0; i < attributes.length; ++i) {
      const auto& attribute = *static_cast<const GumboAttribute*>(attributes.data[i]);
      const std::string_view name = attribute.name;
      if (attribute.attr_namespace == GUMBO_ATTR_NAMESPACE_NONE) {
        if (name == "width") {
          width = attribute.value;
          continue;
        }
        if (name == "height") {
          height = attribute.value;
          continue;
        }
        if (name == "x" || name == "y") continue;
      }
      take_attribute(attribute, "svg", nullptr, tree_.root);
    }
    const std::optional<double> width_px = width ? root_length_px("width", *width) : std::nullopt;
    const std::optional<double> height_px = height ? root_length_px("height", *height) : std::nullopt;
    if (width_px && height_px) tree_.size_px = std::array<double, 2>{*width_px, *height_px};
    read_children(svg, tree_.root, 1);
  }

 private:
  // Keeps what is drawn of one attribute of a drawn element, drops what changes nothing, refuses the rest.
  void take_attribute(const GumboAttribute& attribute, std::string_view element, const DrawnElement* rule,
                      SvgElement& out) {
    const std::string_view name = attribute.name;
    switch (attribute.attr_namespace) {
      case GUMBO_ATTR_NAMESPACE_XMLNS:
      case GUMBO_ATTR_NAMESPACE_XML:
        return;
      case GUMBO_ATTR_NAMESPACE_XLINK:
        refuse(unsupported_attribute_text(element, "xlink:" + std::string(name)));
      case GUMBO_ATTR_NAMESPACE_NONE:
        break;
    }
    if (one_of(name, INERT_ATTRIBUTES) || name.starts_with("data-")) return;
    bool drawn = is_drawn_property(name);
    if (name == "style") {
      check_style(element, attribute.value);
      drawn = true;
    }
    if (rule) {
      drawn = drawn || name == "transform" || one_of(name, rule->geometry);
    } else {
      drawn = drawn || name == "viewBox" || name == "preserveAspectRatio";
    }
    if (!drawn) refuse(unsupported_attribute_text(element, name));
    // A browser reads these values as CSS does, white space around them aside.
    out.attributes.push_back({std::string(name), std::string(trimmed(attribute.value))});
  }

  void read_children(const GumboNode* node, SvgElement& out, std::size_t depth) {
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
      const GumboNode* child = child_at(children, i);
      if (!is_element(child)) continue;  // text is not drawn outside text elements; comments
      const GumboElement& element = child->v.element;
      const std::string name = element_name(element);
      if (element.tag_namespace != GUMBO_NAMESPACE_SVG) refuse(unsupported_element_text(name));
      if (one_of(std::string_view(name), SKIPPED_ELEMENTS)) continue;
      const auto rule = std::find_if(DRAWN_ELEMENTS.begin(), DRAWN_ELEMENTS.end(),
                                     [&](const DrawnElement& drawn) { return drawn.name == name; });
      // A shape holds nothing drawn: a browser draws no shape inside another.
      if (rule == DRAWN_ELEMENTS.end() || (out.name != "svg" && out.name != "g")) {
        refuse(unsupported_element_text(name));
      }
      if (depth + 1 > MAX_DRAWING_DEPTH) refuse(too_deep_text(MAX_DRAWING_DEPTH));
      SvgElement kept;
      kept.name = name;
      const GumboVector& attributes = element.attributes;
      for (unsigned a = 0; a < attributes.length; ++a) {
        take_attribute(*static_cast<const GumboAttribute*>(attributes.data[a]), name, &*rule, kept);
      }
      if (!has_size(kept, *rule)) continue;
      read_children(child, kept, depth + 1);
      out.children.push_back(std::move(kept));
    }
  }

  // Whether a shape has the attributes that give it a size: one without them is drawn as a browser draws it,
  // not at all (their initial value is none or zero). An ellipse with one radius alone is refused, since
  // browsers differ on whether the other takes its value.
  static bool has_size(const SvgElement& element, const DrawnElement& rule) {
    std::size_t needed = 0;
    std::size_t given = 0;
    std::string_view missing;
    for (const std::string_view name : rule.sized_by) {
      if (name.empty()) continue;
      ++needed;
      const bool found = std::any_of(element.attributes.begin(), element.attributes.end(),
                                     [&](const SvgAttribute& attribute) { return attribute.name == name; });
      if (found) {
        ++given;
      } else {
        missing = name;
      }
    }
    if (rule.name == "ellipse" && given == 1) refuse(missing_attribute_text(rule.name, missing));
    return given == needed;
  }

  SvgDrawingTree& tree_;
};

}  // namespace

bool is_drawn_property(std::string_view name) { return one_of(name, DRAWN_PROPERTIES); }

SvgDrawingTree read_svg_drawing(std::string_view markup) {
  if (markup.size() > UINT_MAX) refuse(std::string(UNUSABLE_NUMBER_TEXT));
  GumboArena arena;
  GumboOptions options = kGumboDefaultOptions;
  options.allocator = &GumboArena::allocate;
  options.deallocator = &GumboArena::deallocate;
  options.userdata = &arena;
  options.max_errors = 0;
  // The markup stands in the grid's div of the tape document.
  options.fragment_context = GUMBO_TAG_DIV;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  const GumboOutput* output = gumbo_parse_with_options(&options, markup.data(), markup.size());
  if (output == nullptr) refuse(std::string(NOT_ONE_SVG_TEXT));

  const GumboNode* svg = nullptr;
  const GumboVector& top = output->root->v.element.children;
  for (unsigned i = 0; i < top.length; ++i) {
    const GumboNode* node = child_at(top, i);
    if (node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_COMMENT) continue;
    if (svg || !is_element(node) || node->v.element.tag != GUMBO_TAG_SVG ||
        node->v.element.tag_namespace != GUMBO_NAMESPACE_SVG) {
      refuse(std::string(NOT_ONE_SVG_TEXT));
    }
    svg = node;
  }
  if (!svg) refuse(std::string(NOT_ONE_SVG_TEXT));
  SvgDrawingTree tree;
  TreeReader(tree).read_root(svg);
  return tree;
}

}  // namespace tape::print
