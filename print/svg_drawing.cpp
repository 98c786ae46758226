// SVG++ walks the checked tree through a small adapter of its own and hands each element's values to a
// context: the svg element's and each g's set up the coordinate system and opacity of what they hold, and a
// shape's collects its outline and paints it once all its attributes are read, whatever their order.

#include "svg_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// SVG++ and the Boost parts it uses are header-only; its value parsers are instantiated in svg_parsers.cpp.
#include <boost/array.hpp>
#include <boost/exception/get_error_info.hpp>
#include <boost/mpl/empty_sequence.hpp>
#include <boost/mpl/fold.hpp>
#include <boost/mpl/has_key.hpp>
#include <boost/mpl/if.hpp>
#include <boost/mpl/insert.hpp>
#include <boost/mpl/joint_view.hpp>
#include <boost/mpl/pair.hpp>
#include <boost/mpl/placeholders.hpp>
#include <boost/mpl/set.hpp>
#include <boost/mpl/vector.hpp>
#include <boost/range/iterator_range.hpp>
#include <svgpp/policy/xml/fwd.hpp>
#include <svgpp/svgpp.hpp>

#include "drawing_text.h"
#include "failures.h"
#include "number_text.h"
#include "print_geometry.h"
#include "svg_lengths.h"
#include "svg_tree.h"

// The adapter that lets SVG++ walk an SvgDrawingTree: a cursor over a run of sibling elements or attributes.
namespace tape::print {
namespace {

struct ElementCursor {
  const SvgElement* at = nullptr;
  const SvgElement* end = nullptr;
};

struct AttributeCursor {
  const SvgAttribute* at = nullptr;
  const SvgAttribute* end = nullptr;
};

using TextRange = boost::iterator_range<const char*>;

TextRange range_of(const std::string& text) { return {text.data(), text.data() + text.size()}; }

}  // namespace
}  // namespace tape::print

namespace svgpp::policy::xml {

template <>
struct attribute_iterator<tape::print::AttributeCursor> {
  using iterator_type = tape::print::AttributeCursor;
  using string_type = tape::print::TextRange;
  using attribute_name_type = string_type;
  using attribute_value_type = string_type;
  using saved_value_type = string_type;

  static string_type get_string_range(const string_type& text) { return text; }
  static void advance(iterator_type& cursor) { ++cursor.at; }
  static bool is_end(const iterator_type& cursor) { return cursor.at == cursor.end; }
  // The tree holds only attributes without a namespace.
  static BOOST_SCOPED_ENUM(detail::namespace_id) get_namespace(const iterator_type&) {
    return detail::namespace_id::svg;
  }
  static attribute_name_type get_local_name(const iterator_type& cursor) {
    return tape::print::range_of(cursor.at->name);
  }
  static attribute_value_type get_value(const iterator_type& cursor) {
    return tape::print::range_of(cursor.at->value);
  }
  static saved_value_type save_value(const iterator_type& cursor) { return get_value(cursor); }
  static iterator_type get_attribute(const iterator_type& cursor) { return cursor; }
};

template <>
struct element_iterator<tape::print::ElementCursor> {
  using iterator_type = tape::print::ElementCursor;
  using string_type = tape::print::TextRange;
  using element_name_type = string_type;
  using element_text_type = string_type;
  using attribute_enumerator_type = tape::print::AttributeCursor;

  static string_type get_string_range(const string_type& text) { return text; }
  static void advance_element(iterator_type& cursor) { ++cursor.at; }
  static void advance_element_or_text(iterator_type& cursor) { ++cursor.at; }
  static bool is_end(const iterator_type& cursor) { return cursor.at == cursor.end; }
  static bool is_text(const iterator_type&) { return false; }
  static element_name_type get_local_name(const iterator_type& cursor) {
    return tape::print::range_of(cursor.at->name);
  }
  static element_text_type get_text(const iterator_type&) { return {}; }
  static attribute_enumerator_type get_attributes(const iterator_type& cursor) {
    const auto& attributes = cursor.at->attributes;
    return {attributes.data(), attributes.data() + attributes.size()};
  }
  static iterator_type get_child_elements(const iterator_type& cursor) {
    const auto& children = cursor.at->children;
    return {children.data(), children.data() + children.size()};
  }
  static iterator_type get_child_elements_and_texts(const iterator_type& cursor) {
    return get_child_elements(cursor);
  }
};

}  // namespace svgpp::policy::xml

namespace tape::print {

namespace {

namespace tag = svgpp::tag;

[[noreturn]] void refuse(std::string_view reason) { throw GeneralFailure(std::string(reason)); }

double finite(double value) {
  if (!std::isfinite(value)) refuse(UNUSABLE_NUMBER_TEXT);
  return value;
}

struct Rgb {
  double red = 0;
  double green = 0;
  double blue = 0;
};

Rgb rgb_of(int packed) {
  return {((packed >> 16) & 0xFF) / 255.0, ((packed >> 8) & 0xFF) / 255.0, (packed & 0xFF) / 255.0};
}

struct Paint {
  enum class Kind { none, colour, current_colour };
  Kind kind = Kind::none;
  Rgb colour;
};

// The properties a child takes from its parent unless it sets its own.
struct InheritedStyle {
  Paint fill{Paint::Kind::colour, {}};
  Paint stroke;
  double fill_opacity = 1;
  double stroke_opacity = 1;
  bool even_odd = false;
  double stroke_width = 1;
  cairo_line_cap_t line_cap = CAIRO_LINE_CAP_BUTT;
  cairo_line_join_t line_join = CAIRO_LINE_JOIN_MITER;
  double miter_limit = 4;
  std::vector<double> dashes;
  double dash_offset = 0;
  Rgb colour;  // what currentColor names: the page's text colour, black
  bool visible = true;
  bool crisp = false;  // shape-rendering: crispEdges or optimizeSpeed
};

// What all contexts share: the cairo context drawn into and the lengths' reference.
struct Canvas {
  cairo_t* cr;
  LengthFactory lengths;
};

// How far from its origin anything is drawn on a recording (whose units are mm): a hundred times the longest
// page. cairo keeps coordinates in fixed point, which runs out some 8 km away, and splits an arc into more
// curves the larger it is, one more at a time: beyond this a drawing could not be drawn as it says.
constexpr double MAX_REACH_MM = 100 * MAX_PAGE_MM;

double clamped_opacity(double value) { return std::clamp(finite(value), 0.0, 1.0); }

// Whether cairo takes `matrix` as a transformation, as it judges: by a finite determinant other than zero.
// A transform that overflows it cannot be drawn as stated and is refused.
bool invertible(const cairo_matrix_t& matrix) {
  const double determinant = matrix.xx * matrix.yy - matrix.yx * matrix.xy;
  if (!std::isfinite(determinant)) refuse(UNUSABLE_NUMBER_TEXT);
  return determinant != 0;
}

// How one property is set on a style, whatever the context.
template <class Attribute>
class PaintSetter {
 public:
  explicit PaintSetter(Paint& paint) : paint_(paint) {}

  void set(Attribute, tag::value::none) { paint_.kind = Paint::Kind::none; }
  void set(Attribute, tag::value::currentColor) { paint_.kind = Paint::Kind::current_colour; }
  void set(Attribute, int colour, tag::skip_icc_color = {}) {
    paint_ = {Paint::Kind::colour, rgb_of(colour)};
  }
  // A gradient, a pattern or anything else another element paints, with or without a fallback.
  template <class... Rest>
  void set(Attribute, const Rest&...) {
    refuse(reference_text(svgpp::attribute_name<char>::get<Attribute>()));
  }

 private:
  Paint& paint_;
};

// The svg element and every g: the coordinate system and opacity of what they hold, and the inherited style.
class ElementContext : public PaintSetter<tag::attribute::fill>, public PaintSetter<tag::attribute::stroke> {
 public:
  using FillSetter = PaintSetter<tag::attribute::fill>;
  using StrokeSetter = PaintSetter<tag::attribute::stroke>;
  using FillSetter::set;
  using StrokeSetter::set;

  // The svg element, drawn into `canvas` whose user units are CSS px and whose box is `box_px`.
  ElementContext(Canvas& canvas, std::array<double, 2> box_px)
      : FillSetter(style_.fill), StrokeSetter(style_.stroke), canvas_(canvas), box_px_(box_px) {
    canvas_.lengths.set_viewport_size(box_px[0], box_px[1]);
  }
  ElementContext(const ElementContext& parent)
      : FillSetter(style_.fill),
        StrokeSetter(style_.stroke),
        canvas_(parent.canvas_),
        style_(parent.style_),
        parent_opacity_(parent.opacity_),
        parent_displayed_(parent.displayed_) {}
  ElementContext& operator=(const ElementContext&) = delete;
  virtual ~ElementContext() = default;

  // Length policy.
  using length_factory_type = LengthFactory;
  [[nodiscard]] const LengthFactory& length_factory() const { return canvas_.lengths; }

  // Transform events: the transform attribute, all its parts in one matrix.
  void transform_matrix(const boost::array<double, 6>& m) {
    cairo_matrix_t next;
    cairo_matrix_init(&next, finite(m[0]), finite(m[1]), finite(m[2]), finite(m[3]), finite(m[4]),
                      finite(m[5]));
    cairo_matrix_multiply(&transform_, &next, &transform_);
    has_transform_ = true;
  }

  // The svg element's viewBox and preserveAspectRatio.
  void set(tag::attribute::viewBox, double x, double y, double width, double height) {
    if (finite(width) < 0) refuse(negative_value_text("viewBox"));
    if (finite(height) < 0) refuse(negative_value_text("viewBox"));
    if (width == 0 || height == 0) refuse(EMPTY_SIZE_TEXT);
    view_box_ = {finite(x), finite(y), width, height};
    canvas_.lengths.set_viewport_size(width, height);
  }
  void set(tag::attribute::preserveAspectRatio, bool, tag::value::none) { align_ = std::nullopt; }
  template <class Align, class MeetOrSlice>
  void set(tag::attribute::preserveAspectRatio, bool, Align, MeetOrSlice) {
    align_ = std::array<double, 2>{fraction(typename Align::x()), fraction(typename Align::y())};
    slice_ = std::is_same_v<MeetOrSlice, tag::value::slice>;
  }

  void set(tag::attribute::fill_opacity, double value) { style_.fill_opacity = clamped_opacity(value); }
  void set(tag::attribute::stroke_opacity, double value) { style_.stroke_opacity = clamped_opacity(value); }
  void set(tag::attribute::opacity, double value) { opacity_ = clamped_opacity(value); }
  void set(tag::attribute::opacity, tag::value::inherit) { opacity_ = parent_opacity_; }
  void set(tag::attribute::fill_rule, tag::value::nonzero) { style_.even_odd = false; }
  void set(tag::attribute::fill_rule, tag::value::evenodd) { style_.even_odd = true; }
  void set(tag::attribute::stroke_width, double value) {
    if (finite(value) < 0) refuse(negative_value_text("stroke-width"));
    style_.stroke_width = value;
  }
  void set(tag::attribute::stroke_linecap, tag::value::butt) { style_.line_cap = CAIRO_LINE_CAP_BUTT; }
  void set(tag::attribute::stroke_linecap, tag::value::round) { style_.line_cap = CAIRO_LINE_CAP_ROUND; }
  void set(tag::attribute::stroke_linecap, tag::value::square) { style_.line_cap = CAIRO_LINE_CAP_SQUARE; }
  void set(tag::attribute::stroke_linejoin, tag::value::miter) { style_.line_join = CAIRO_LINE_JOIN_MITER; }
  void set(tag::attribute::stroke_linejoin, tag::value::round) { style_.line_join = CAIRO_LINE_JOIN_ROUND; }
  void set(tag::attribute::stroke_linejoin, tag::value::bevel) { style_.line_join = CAIRO_LINE_JOIN_BEVEL; }
  void set(tag::attribute::stroke_miterlimit, double value) {
    if (finite(value) < 1) refuse(unreadable_value_text("stroke-miterlimit", shortest_text(value)));
    style_.miter_limit = value;
  }
  void set(tag::attribute::stroke_dasharray, tag::value::none) { style_.dashes.clear(); }
  template <class Range>
  void set(tag::attribute::stroke_dasharray, const Range& lengths) {
    std::vector<double> dashes;
    double total = 0;
    for (const double length : lengths) {
      if (finite(length) < 0) refuse(negative_value_text("stroke-dasharray"));
      dashes.push_back(length);
      total += length;
    }
    // An odd list repeats to make an even one; a list of zeros draws a solid line.
    if (dashes.size() % 2 == 1) dashes.insert(dashes.end(), dashes.begin(), dashes.end());
    if (total == 0) dashes.clear();
    style_.dashes = std::move(dashes);
  }
  void set(tag::attribute::stroke_dashoffset, double value) { style_.dash_offset = finite(value); }
  void set(tag::attribute::color, int colour, tag::skip_icc_color = {}) { style_.colour = rgb_of(colour); }
  void set(tag::attribute::display, tag::value::none) { displayed_ = false; }
  void set(tag::attribute::display, tag::value::inherit) { displayed_ = parent_displayed_; }
  template <class Value>
  void set(tag::attribute::display, Value) {
    displayed_ = true;
  }
  void set(tag::attribute::visibility, tag::value::visible) { style_.visible = true; }
  void set(tag::attribute::visibility, tag::value::hidden) { style_.visible = false; }
  void set(tag::attribute::visibility, tag::value::collapse) { style_.visible = false; }
  void set(tag::attribute::shape_rendering, tag::value::crispEdges) { style_.crisp = true; }
  void set(tag::attribute::shape_rendering, tag::value::optimizeSpeed) { style_.crisp = true; }
  void set(tag::attribute::shape_rendering, tag::value::auto_) { style_.crisp = false; }
  void set(tag::attribute::shape_rendering, tag::value::geometricPrecision) { style_.crisp = false; }
  // "inherit" for an inherited property keeps the parent's value, which the style already holds.
  template <class Attribute>
  void set(Attribute, tag::value::inherit) {}

  // Called once the element's attributes are read, before what it holds: false when that is not drawn.
  virtual bool begin_content() {
    if (!displayed_ || opacity_ == 0) return false;
    cairo_t* cr = canvas_.cr;
    cairo_save(cr);
    saved_ = true;
    if (!apply_transform()) return false;
    if (view_box_ && !apply(view_box_transform())) return false;
    if (opacity_ < 1) {
      cairo_push_group(cr);
      grouped_ = true;
    }
    return true;
  }

  virtual void on_exit_element() {
    cairo_t* cr = canvas_.cr;
    if (grouped_) {
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, opacity_);
    }
    if (saved_) cairo_restore(cr);
  }

 protected:
  // Applies the element's transform; false, with nothing applied, when it squeezes the element to nothing,
  // which then draws nothing.
  bool apply_transform() { return !has_transform_ || apply(transform_); }

  // Applies `matrix`, or nothing and false when it squeezes what follows to nothing.
  bool apply(const cairo_matrix_t& matrix) {
    cairo_matrix_t combined;
    cairo_get_matrix(canvas_.cr, &combined);
    cairo_matrix_multiply(&combined, &matrix, &combined);
    if (!invertible(combined)) return false;
    cairo_transform(canvas_.cr, &matrix);
    return true;
  }

  Canvas& canvas_;
  InheritedStyle style_;
  double opacity_ = 1;
  bool displayed_ = true;

 private:
  static double fraction(tag::min_tag) { return 0; }
  static double fraction(tag::mid_tag) { return 0.5; }
  static double fraction(tag::max_tag) { return 1; }

  // The viewBox onto the svg element's box, as preserveAspectRatio says.
  [[nodiscard]] cairo_matrix_t view_box_transform() const {
    const auto [x, y, width, height] = *view_box_;
    double scale_x = box_px_[0] / width;
    double scale_y = box_px_[1] / height;
    double translate_x = -x * scale_x;
    double translate_y = -y * scale_y;
    if (align_) {
      scale_x = scale_y = slice_ ? std::max(scale_x, scale_y) : std::min(scale_x, scale_y);
      translate_x = (*align_)[0] * (box_px_[0] - width * scale_x) - x * scale_x;
      translate_y = (*align_)[1] * (box_px_[1] - height * scale_y) - y * scale_y;
    }
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, scale_x, 0, 0, scale_y, translate_x, translate_y);
    return matrix;
  }

  double parent_opacity_ = 1;
  bool parent_displayed_ = true;
  cairo_matrix_t transform_ = {1, 0, 0, 1, 0, 0};
  bool has_transform_ = false;
  std::array<double, 2> box_px_{};
  std::optional<std::array<double, 4>> view_box_;
  std::optional<std::array<double, 2>> align_ = std::array<double, 2>{0.5, 0.5};  // xMidYMid
  bool slice_ = false;
  bool saved_ = false;
  bool grouped_ = false;
};

// A shape: its outline in absolute coordinates, as SVG++ gives it once shorthands, relative coordinates and
// quadratic curves are resolved, painted when its attributes are read.
class ShapeContext : public ElementContext {
 public:
  explicit ShapeContext(const ElementContext& parent) : ElementContext(parent) {}

  void path_move_to(double x, double y, tag::coordinate::absolute) {
    path_.push_back({Step::move, {finite(x), finite(y)}});
  }
  void path_line_to(double x, double y, tag::coordinate::absolute) {
    path_.push_back({Step::line, {finite(x), finite(y)}});
  }
  void path_cubic_bezier_to(double x1, double y1, double x2, double y2, double x, double y,
                            tag::coordinate::absolute) {
    path_.push_back({Step::curve, {finite(x1), finite(y1), finite(x2), finite(y2), finite(x), finite(y)}});
  }
  void path_elliptical_arc_to(double rx, double ry, double rotation_degrees, bool large_arc, bool sweep,
                              double x, double y, tag::coordinate::absolute) {
    path_.push_back({Step::arc,
                     {finite(rx), finite(ry), finite(rotation_degrees), finite(x), finite(y)},
                     large_arc,
                     sweep});
  }
  void path_close_subpath() { path_.push_back({Step::close, {}}); }
  void path_exit() {}

  bool begin_content() override {
    if (displayed_ && style_.visible && opacity_ > 0 && !path_.empty()) paint();
    return false;
  }
  void on_exit_element() override {}

 private:
  enum class Step { move, line, curve, arc, close };
  struct PathStep {
    Step step;
    std::array<double, 6> values;
    bool large_arc = false;
    bool sweep = false;
  };

  void trace() const {
    cairo_t* cr = canvas_.cr;
    cairo_new_path(cr);
    for (const PathStep& step : path_) check_reach(step);
    double x = 0;
    double y = 0;
    double start_x = 0;
    double start_y = 0;
    for (const PathStep& step : path_) {
      const auto& v = step.values;
      switch (step.step) {
        case Step::move:
          cairo_move_to(cr, v[0], v[1]);
          x = start_x = v[0];
          y = start_y = v[1];
          break;
        case Step::line:
          cairo_line_to(cr, v[0], v[1]);
          x = v[0];
          y = v[1];
          break;
        case Step::curve:
          cairo_curve_to(cr, v[0], v[1], v[2], v[3], v[4], v[5]);
          x = v[4];
          y = v[5];
          break;
        case Step::arc:
          arc_to(x, y, step);
          x = v[3];
          y = v[4];
          break;
        case Step::close:
          cairo_close_path(cr);
          x = start_x;
          y = start_y;
          break;
      }
    }
  }

  // Refuses a step whose points lie beyond MAX_REACH_MM on the recording.
  void check_reach(const PathStep& step) const {
    const int points = step.step == Step::curve ? 3 : step.step == Step::close ? 0 : 1;
    const int first = step.step == Step::arc ? 3 : 0;
    for (int point = 0; point < points; ++point) {
      double x = step.values[first + 2 * point];
      double y = step.values[first + 2 * point + 1];
      cairo_user_to_device(canvas_.cr, &x, &y);
      if (!(std::abs(x) <= MAX_REACH_MM && std::abs(y) <= MAX_REACH_MM)) refuse(UNUSABLE_NUMBER_TEXT);
    }
  }

  // The elliptical arc from (x, y) as the path's arc command gives it, drawn around its centre.
  void arc_to(double x, double y, const PathStep& step) const {
    cairo_t* cr = canvas_.cr;
    double rx = std::abs(step.values[0]);
    double ry = std::abs(step.values[1]);
    const double to_x = step.values[3];
    const double to_y = step.values[4];
    if (x == to_x && y == to_y) return;  // an arc to where it starts is left out
    if (rx == 0 || ry == 0) {            // and one without a radius is a line
      cairo_line_to(cr, to_x, to_y);
      return;
    }
    const double phi = step.values[2] * std::numbers::pi / 180;
    double centre_x = 0;
    double centre_y = 0;
    double from_angle = 0;
    double to_angle = 0;
    svgpp::arc_endpoint_to_center(x, y, to_x, to_y, rx, ry, phi, step.large_arc, step.sweep, centre_x,
                                  centre_y, from_angle, to_angle);
    cairo_matrix_t saved;
    cairo_get_matrix(cr, &saved);
    const double reach_mm = std::max(rx, ry) * (std::abs(saved.xx) + std::abs(saved.xy) + std::abs(saved.yx) +
                                                std::abs(saved.yy));
    if (!(reach_mm <= MAX_REACH_MM)) refuse(UNUSABLE_NUMBER_TEXT);
    cairo_translate(cr, centre_x, centre_y);
    cairo_rotate(cr, phi);
    cairo_scale(cr, rx, ry);
    if (step.sweep) {
      cairo_arc(cr, 0, 0, 1, from_angle, to_angle);
    } else {
      cairo_arc_negative(cr, 0, 0, 1, from_angle, to_angle);
    }
    cairo_set_matrix(cr, &saved);
    // Ends exactly where the command says, not where the rounded angles put it.
    cairo_line_to(cr, to_x, to_y);
  }

  void set_colour(const Paint& paint, double opacity) const {
    const Rgb& rgb = paint.kind == Paint::Kind::current_colour ? style_.colour : paint.colour;
    cairo_set_source_rgba(canvas_.cr, rgb.red, rgb.green, rgb.blue, opacity);
  }

  void paint() {
    cairo_t* cr = canvas_.cr;
    cairo_save(cr);
    if (apply_transform()) {
      const bool fills = style_.fill.kind != Paint::Kind::none;
      const bool strokes = style_.stroke.kind != Paint::Kind::none && style_.stroke_width > 0;
      // Fill and stroke fade together, so where they overlap the stroke still covers the fill.
      const bool group = opacity_ < 1 && fills && strokes;
      const double alpha = group ? 1 : opacity_;
      if (group) cairo_push_group(cr);
      cairo_set_antialias(cr, style_.crisp ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
      trace();
      if (fills) {
        set_colour(style_.fill, style_.fill_opacity * alpha);
        cairo_set_fill_rule(cr, style_.even_odd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_fill_preserve(cr);
      }
      if (strokes) {
        set_colour(style_.stroke, style_.stroke_opacity * alpha);
        cairo_set_line_width(cr, style_.stroke_width);
        cairo_set_line_cap(cr, style_.line_cap);
        cairo_set_line_join(cr, style_.line_join);
        cairo_set_miter_limit(cr, style_.miter_limit);
        cairo_set_dash(cr, style_.dashes.data(), static_cast<int>(style_.dashes.size()), style_.dash_offset);
        cairo_stroke_preserve(cr);
      }
      cairo_new_path(cr);
      if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, opacity_);
      }
    }
    cairo_restore(cr);
  }

  std::vector<PathStep> path_;
};

// Tells a context that its attributes are read, and whether to walk what it holds.
struct TraversalControl {
  static bool proceed_to_element_content(ElementContext& context) { return context.begin_content(); }
  static bool proceed_to_next_child(ElementContext&) { return true; }
  template <class Element>
  static bool process_child(ElementContext&, const Element&) {
    return true;
  }
};

// The svg element's viewBox before its other attributes and style properties (SVG++ reads them in an order of
// its own), since percentages in them are of the viewBox.
struct AttributeTraversal : svgpp::policy::attribute_traversal::default_policy {
  using get_priority_attributes_by_element =
      boost::mpl::if_<boost::mpl::has_key<boost::mpl::set<tag::element::svg>, boost::mpl::_1>,
                      boost::mpl::vector<tag::attribute::viewBox>, boost::mpl::empty_sequence>;
};

struct ContextFactories {
  template <class ParentContext, class ElementTag>
  struct apply {
    using type = svgpp::factory::context::on_stack<ShapeContext>;
  };
};
template <class ParentContext>
struct ContextFactories::apply<ParentContext, tag::element::g> {
  using type = svgpp::factory::context::on_stack<ElementContext>;
};

// Absolute coordinates, no shorthands, quadratic curves as cubic ones; arcs are drawn as arcs.
struct PathPolicy {
  static const bool absolute_coordinates_only = true;
  static const bool no_ortho_line_to = true;
  static const bool no_quadratic_bezier_shorthand = true;
  static const bool no_cubic_bezier_shorthand = true;
  static const bool quadratic_bezier_as_cubic = true;
  static const bool arc_as_cubic_bezier = false;
};

using DrawnElements =
    boost::mpl::set<tag::element::svg, tag::element::g, tag::element::rect, tag::element::circle,
                    tag::element::ellipse, tag::element::line, tag::element::polyline, tag::element::polygon,
                    tag::element::path>::type;

// Every attribute svg_tree.h keeps, style excepted (SVG++ reads that itself).
using PresentationAttributes = boost::mpl::set<
    tag::attribute::fill, tag::attribute::fill_opacity, tag::attribute::fill_rule, tag::attribute::stroke,
    tag::attribute::stroke_width, tag::attribute::stroke_opacity, tag::attribute::stroke_linecap,
    tag::attribute::stroke_linejoin, tag::attribute::stroke_miterlimit, tag::attribute::stroke_dasharray,
    tag::attribute::stroke_dashoffset, tag::attribute::opacity, tag::attribute::color,
    tag::attribute::display, tag::attribute::visibility, tag::attribute::shape_rendering>::type;
using OtherAttributes =
    boost::mpl::set<tag::attribute::transform, boost::mpl::pair<tag::element::svg, tag::attribute::viewBox>,
                    boost::mpl::pair<tag::element::svg, tag::attribute::preserveAspectRatio>>::type;
using DrawnAttributes =
    boost::mpl::fold<boost::mpl::joint_view<boost::mpl::joint_view<PresentationAttributes, OtherAttributes>,
                                            svgpp::traits::shapes_attributes_by_element>,
                     boost::mpl::set0<>, boost::mpl::insert<boost::mpl::_1, boost::mpl::_2>>::type;

using Traversal = svgpp::document_traversal<
    svgpp::processed_elements<DrawnElements>, svgpp::processed_attributes<DrawnAttributes>,
    svgpp::context_factories<ContextFactories>, svgpp::document_traversal_control_policy<TraversalControl>,
    svgpp::path_policy<PathPolicy>, svgpp::attribute_traversal_policy<AttributeTraversal>,
    svgpp::length_policy<svgpp::policy::length::forward_to_method<ElementContext>>>;

// Turns SVG++'s own failures into the reasons a person reads.
[[noreturn]] void refuse_for(const svgpp::exception_base& failure) {
  using ElementInfo = boost::error_info<tag::error_info::xml_element, ElementCursor>;
  const ElementCursor* cursor = boost::get_error_info<ElementInfo>(failure);
  const std::string element = cursor ? cursor->at->name : "svg";
  if (const auto* invalid = dynamic_cast<const svgpp::invalid_value_error<char>*>(&failure)) {
    refuse(unreadable_value_text(invalid->name(), invalid->value()));
  }
  if (const auto* negative = dynamic_cast<const svgpp::negative_value_error*>(&failure)) {
    refuse(negative_value_text(negative->name()));
  }
  if (const auto* missing = dynamic_cast<const svgpp::required_attribute_not_found_error*>(&failure)) {
    refuse(missing_attribute_text(element, missing->name()));
  }
  refuse(drawing_library_text("SVG++", failure.what()));
}

// A length of the box in mm, to the nanometre: a cell's 56.73758865248227 px come to 15.000000000000002 mm,
// which cairo would round outward to a 16 mm box for the PDF's form of the drawing.
double box_mm(double px) { return std::round(mm_of_px(px) * 1e9) / 1e9; }

}  // namespace

cairo_surface_t* record_svg_drawing(std::string_view markup) {
  const SvgDrawingTree tree = read_svg_drawing(markup);
  const std::array<double, 2> box_px = tree.size_px.value_or(std::array<double, 2>{CELL_PX, CELL_PX});

  // Bounded by the drawing's box, which cuts a drawing that reaches beyond it as a browser cuts an inline
  // svg. Unbounded, cairo would spare every operation of it a clip, but cairo 1.16 then leaks the snapshots
  // it takes of the recording while a PDF uses it.
  const cairo_rectangle_t extents{0, 0, box_mm(box_px[0]), box_mm(box_px[1])};
  cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
  Canvas canvas{cairo_create(surface), {}};
  // The recording's units are mm: arcs are split into curves to within a micrometre, not cairo's usual tenth
  // of a unit, so that they stay round however large the print.
  cairo_set_tolerance(canvas.cr, 0.001);
  cairo_scale(canvas.cr, 1 / PX_PER_MM, 1 / PX_PER_MM);
  try {
    ElementContext root(canvas, box_px);
    const ElementCursor cursor{&tree.root, &tree.root + 1};
    Traversal::load_document(cursor, root);
    root.on_exit_element();
  } catch (const svgpp::exception_base& failure) {
    cairo_destroy(canvas.cr);
    cairo_surface_destroy(surface);
    refuse_for(failure);
  } catch (...) {
    cairo_destroy(canvas.cr);
    cairo_surface_destroy(surface);
    throw;
  }
  const cairo_status_t status = cairo_status(canvas.cr);
  cairo_destroy(canvas.cr);
  if (status != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    refuse(drawing_library_text("cairo", cairo_status_to_string(status)));
  }
  return surface;
}

}  // namespace tape::print
