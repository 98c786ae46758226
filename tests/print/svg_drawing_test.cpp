// The drawing of processed drawings on its own: small drawings of every kind drawn to an image and looked at
// where the drawing says what is there; the size of the recording; and the drawings that must be refused,
// with their reasons.
#include "svg_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "drawing_forms.h"
#include "drawing_recordings.h"
#include "drawing_text.h"
#include "failures.h"
#include "print_geometry.h"
#include "svg_tree.h"

namespace tape::print {
namespace {

// Channels run from 0 to 255. They are signed ints so that differences can be taken without
// wrapping and so that -1 can be stored for a point outside the image.
struct Colour {
  int red;
  int green;
  int blue;
};

constexpr Colour WHITE{255, 255, 255};
constexpr Colour BLACK{0, 0, 0};
constexpr Colour RED{255, 0, 0};
constexpr Colour GREEN{0, 128, 0};  // the named colour "green"
constexpr Colour BLUE{0, 0, 255};
constexpr Colour GREY{128, 128, 128};  // black at half opacity on white

// Where a drawing must show which colour, in its own CSS px.
struct Probe {
  // In CSS px from the top left corner of the svg box, y downwards, whatever viewBox the drawing
  // has: with viewBox "0 0 10 10" on a 100 px box, the drawing's own point 4.5 is probed at 45.
  double x;
  double y;
  // Compared through near(), so it is the colour after blending on white: half opaque red is
  // written as 255, 128, 128.
  Colour colour;
};

// The drawing on white, one image pixel per CSS px of the drawing.
class DrawnImage {
 public:
  // Records the drawing and replays the recording on a white image at a scale that undoes the
  // recording's millimetres. record_svg_drawing throws for a drawing it refuses; as it runs before
  // the image is created, nothing is left to release then.
  explicit DrawnImage(const std::string& markup) {
    // The caller owns the returned surface, so each path that gets one has to destroy it, here
    // once it has been painted.
    cairo_surface_t* recording = record_svg_drawing(markup);
    cairo_rectangle_t extents{};
    cairo_recording_surface_get_extents(recording, &extents);
    // The extents are in mm. A width that is not whole gets one more column for its last part, so
    // 56.74 px gives 57 columns. Taking off 1e-9 keeps rounding in the division and multiplication
    // from making 101 columns of a 100 px drawing.
    width_ = static_cast<int>(std::ceil(extents.width * PX_PER_MM - 1e-9));
    height_ = static_cast<int>(std::ceil(extents.height * PX_PER_MM - 1e-9));
    // RGB24 keeps each pixel in 32 bits without alpha, so what is read back is the final colour
    // and needs no division by alpha.
    image_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
    cairo_t* cr = cairo_create(image_);
    // A new image surface is all zero, which reads as black. Without this white ground, places
    // where nothing was drawn would look the same as the default black fill.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // The recording is measured in mm, so this scale brings one CSS px of the drawing to one image
    // pixel. It has to come before the source is set, because cairo fixes a source to the
    // transform in force at that moment; set earlier, the recording would be replayed at one pixel
    // per mm.
    cairo_scale(cr, PX_PER_MM, PX_PER_MM);
    cairo_set_source_surface(cr, recording, 0, 0);
    cairo_paint(cr);
    // The context holds references to the image and to its source. Letting go of it first means
    // that the next call drops the recording for good, while image_ lives on through the reference
    // kept here.
    cairo_destroy(cr);
    cairo_surface_destroy(recording);
    // cairo asks for a flush before the pixels of a surface are read directly, as at() does;
    // drawing still pending would otherwise be missing from the data.
    cairo_surface_flush(image_);
  }
  ~DrawnImage() { cairo_surface_destroy(image_); }
  // The object owns its surface. A copy would hold the same pointer, and both destructors would
  // destroy it.
  DrawnImage(const DrawnImage&) = delete;
  DrawnImage& operator=(const DrawnImage&) = delete;

  // The pixel whose area holds the point.
  [[nodiscard]] Colour at(double x, double y) const {
    // floor and not a bare cast, which rounds towards zero: -0.5 has to become column -1 and be
    // turned away below, not column 0. For points inside, 0.5 gives column 0 and 12 gives the
    // column that covers 12 to 13.
    const int column = static_cast<int>(std::floor(x));
    const int row = static_cast<int>(std::floor(y));
    // A point outside the image is answered with -1 in each channel and the buffer is not read.
    // The upper bounds are exclusive: in an image 100 px wide, x = 99.9 is in column 99 and x =
    // 100 is outside.
    if (column < 0 || row < 0 || column >= width_ || row >= height_) return {-1, -1, -1};
    const unsigned char* data = cairo_image_surface_get_data(image_);
    // Rows are found by the stride, which cairo chooses in bytes and which may be longer than
    // width times 4; the pointer is therefore stepped as bytes and turned into a 32-bit pointer
    // only at the pixel. Reading a whole 32-bit value keeps the shifts below right on either byte
    // order.
    const auto pixel = *reinterpret_cast<const std::uint32_t*>(
        data + row * cairo_image_surface_get_stride(image_) + column * 4);
    // In RGB24 red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The top byte is
    // unused and may hold anything, so each channel is masked.
    return {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
            static_cast<int>(pixel & 0xFF)};
  }

 private:
  // Owned; created by the constructor and destroyed by the destructor.
  cairo_surface_t* image_ = nullptr;
  // Image size in whole pixels, already rounded up; at() uses it as the exclusive bound for
  // columns, and height_ for rows.
  int width_ = 0;
  int height_ = 0;
};

// Each channel may differ by 2, which absorbs the rounding of blending: black at opacity 0.5 on
// white is 127.5 and may be stored as 127 or 128. The tolerance is far too small to take a blended
// edge pixel for a full colour, so probes have to stay off the edges of shapes.
bool near(const Colour& a, const Colour& b) {
  return std::abs(a.red - b.red) <= 2 && std::abs(a.green - b.green) <= 2 && std::abs(a.blue - b.blue) <= 2;
}

std::string text_of(const Colour& c) {
  return "rgb(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + ")";
}

// A 100 x 100 px drawing holding `content`.
std::string drawing(const std::string& content, const std::string& svg_attributes = "") {
  // svg_attributes is joined straight to the height attribute, so it has to begin with a space, as
  // in " viewBox=\"0 0 10 10\"". The default box of 100 px lets percentages and probe positions be
  // read as the same numbers.
  return "<svg width=\"100\" height=\"100\"" + svg_attributes + ">" + content + "</svg>";
}

// `content` inside `count` groups.
std::string nested_groups(std::size_t count, const std::string& content) {
  // The count does not include the svg element around the groups or the content inside them. With
  // MAX_DRAWING_DEPTH - 2 groups, the svg, the groups and a rect make exactly MAX_DRAWING_DEPTH
  // levels and are drawn; with one group more, the same drawing has to be refused.
  std::string groups;
  for (std::size_t i = 0; i < count; ++i) groups += "<g>";
  groups += content;
  for (std::size_t i = 0; i < count; ++i) groups += "</g>";
  return groups;
}

// One drawing that has to be accepted, with the places that tell a right picture from a likely
// wrong one. Take the rounded rect from 10 to 90 with radius 20: its corner circle is centred at
// 30, 30, so the pixel at 12, 12, about 25 px away, stays white, while the one at 18, 18, about 16
// px away, is black.
struct DrawingCase {
  // Goes into the trace together with the markup, so a failure in the shared loop can be traced to
  // its row.
  std::string name;
  // Either built by drawing() or written out whole where the box itself matters. In the 100 x 50
  // boxes with viewBox "0 0 10 10", meet scales by the smaller factor 5, so the square is 50 px
  // wide: centred it covers 25 to 75, with xMinYMin 0 to 50, with xMaxYMax 50 to 100. Slice scales
  // by 10 and cuts 25 px off the top, so a rect 5 units high ends at y = 25, between the probes at
  // 20 and 30.
  std::string markup;
  // WHITE probes count as much as coloured ones, as they catch shapes that are too large or
  // misplaced. Some points single out one rule: two black rects in a group of opacity 0.5 overlap
  // at x = 50, where fading the group as a whole gives 128, but fading each rect on its own would
  // give about 64.
  std::vector<Probe> probes;
};

// Probes sit close to either side of an edge worked out by hand. The curve "M10 90 Q 50 10 90 90"
// peaks at 90/4 + 10/2 + 90/4 = 50, so y = 53 is black and y = 47 white. The arc with radii of 1
// spans a chord of 80, so its radii grow to 40 and it has the same probes as the plain arc of 40.
// In "translate(50,50) scale(4 2)" the scale acts first, so a 10 px square covers 50 to 90 across
// and 50 to 70 down.
const std::vector<DrawingCase> DRAWN = {
    // Shapes and their geometry.
    {"rect, black by default",
     drawing("<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\"/>"),
     {{12, 22, BLACK}, {38, 58, BLACK}, {8, 30, WHITE}, {42, 30, WHITE}, {20, 18, WHITE}, {20, 62, WHITE}}},
    {"rect with rounded corners",
     drawing("<rect x=\"10\" y=\"10\" width=\"80\" height=\"80\" rx=\"20\"/>"),
     {{12, 12, WHITE}, {88, 88, WHITE}, {12, 50, BLACK}, {50, 12, BLACK}, {18, 18, BLACK}}},
    {"rect whose ry alone rounds both ways",
     drawing("<rect x=\"10\" y=\"10\" width=\"80\" height=\"80\" ry=\"20\"/>"),
     {{12, 12, WHITE}, {12, 50, BLACK}}},
    {"circle",
     drawing("<circle cx=\"50\" cy=\"50\" r=\"30\" fill=\"red\"/>"),
     {{50, 50, RED}, {50, 22, RED}, {78, 50, RED}, {75, 75, WHITE}, {50, 18, WHITE}}},
    {"ellipse",
     drawing("<ellipse cx=\"50\" cy=\"50\" rx=\"40\" ry=\"10\" fill=\"blue\"/>"),
     {{88, 50, BLUE}, {12, 50, BLUE}, {50, 58, BLUE}, {50, 62, WHITE}, {85, 57, WHITE}}},
    {"line, drawn only by its stroke",
     drawing("<line x1=\"10\" y1=\"50\" x2=\"90\" y2=\"50\" stroke=\"green\" stroke-width=\"10\"/>"
             "<line x1=\"10\" y1=\"20\" x2=\"90\" y2=\"20\"/>"),
     {{50, 46, GREEN}, {50, 53, GREEN}, {50, 57, WHITE}, {8, 50, WHITE}, {50, 20, WHITE}}},
    {"polyline filled and stroked",
     drawing("<polyline points=\"10,10 90,10 90,90\" fill=\"red\" stroke=\"blue\" stroke-width=\"4\"/>"),
     {{80, 20, RED}, {20, 80, WHITE}, {50, 10, BLUE}, {90, 50, BLUE}, {40, 60, WHITE}}},
    {"polygon",
     drawing("<polygon points=\"50 10 90 90 10 90\"/>"),
     {{50, 50, BLACK}, {50, 88, BLACK}, {20, 40, WHITE}, {80, 40, WHITE}}},
    // Path data: every command, absolute and relative.
    {"path: M L H V Z",
     drawing("<path d=\"M10 10 L 60 10 H 90 V 90 L10 90 Z\"/>"),
     {{50, 50, BLACK}, {5, 50, WHITE}}},
    {"path: m l h v z relative",
     drawing("<path d=\"m10 10 l50 0 h30 v80 h-80 z m 0 -5 h 10\" fill=\"red\"/>"),
     {{50, 50, RED}, {88, 88, RED}, {95, 50, WHITE}}},
    {"path: a second subpath starts where z closed the first",
     drawing("<path d=\"M10 10 h20 v20 z m60 60 h20 v20 h-20 z\"/>"),
     {{28, 12, BLACK}, {72, 72, BLACK}, {50, 50, WHITE}}},
    {"path: cubic C and its shorthand S",
     drawing("<path d=\"M10 90 C 10 10 50 10 50 50 S 90 90 90 10 V 90 Z\"/>"),
     {{30, 40, BLACK}, {70, 85, BLACK}, {70, 68, WHITE}, {70, 30, WHITE}, {12, 20, WHITE}}},
    {"path: quadratic Q reaches halfway to its control point",
     drawing("<path d=\"M10 90 Q 50 10 90 90 Z\"/>"),
     {{50, 53, BLACK}, {50, 47, WHITE}}},
    {"path: quadratic shorthand T mirrors the control point",
     drawing("<path d=\"M0 50 Q 25 10 50 50 T 100 50 Z\" fill=\"blue\"/>"),
     {{25, 35, BLUE}, {75, 65, BLUE}, {25, 65, WHITE}, {75, 35, WHITE}}},
    {"path: arc, small and clockwise",
     drawing("<path d=\"M10 50 A 40 40 0 0 1 90 50 Z\"/>"),
     {{50, 15, BLACK}, {50, 55, WHITE}}},
    {"path: arc, counter-clockwise",
     drawing("<path d=\"M10 50 A 40 40 0 0 0 90 50 Z\"/>"),
     {{50, 85, BLACK}, {50, 45, WHITE}}},
    {"path: arc, the large one",
     drawing("<path d=\"M50 10 A 40 40 0 1 0 90 50 L 50 50 Z\"/>"),
     {{15, 50, BLACK}, {50, 85, BLACK}, {70, 30, WHITE}}},
    {"path: arc, rotated in degrees",
     drawing("<path d=\"M50 10 A 40 10 90 0 1 50 90 Z\"/>"),
     {{57, 50, BLACK}, {43, 50, WHITE}, {50, 15, BLACK}}},
    {"path: arc, radii too small are scaled up",
     drawing("<path d=\"M10 50 A 1 1 0 0 1 90 50 Z\"/>"),
     {{50, 15, BLACK}, {50, 55, WHITE}}},
    {"path: relative arc",
     drawing("<path d=\"M10 50 a 40 40 0 0 1 80 0 z\" fill=\"red\"/>"),
     {{50, 15, RED}, {50, 55, WHITE}}},
    {"path: arc without a radius is a line",
     drawing("<path d=\"M10 10 A 0 5 0 0 1 90 90 L 10 90 Z\"/>"),
     {{20, 80, BLACK}, {80, 20, WHITE}}},
    {"fill-rule evenodd leaves the inner square out",
     drawing("<path fill-rule=\"evenodd\" d=\"M10 10 H90 V90 H10 Z M30 30 H70 V70 H30 Z\"/>"),
     {{20, 20, BLACK}, {50, 50, WHITE}}},
    {"fill-rule nonzero fills it",
     drawing("<path d=\"M10 10 H90 V90 H10 Z M30 30 H70 V70 H30 Z\"/>"),
     {{20, 20, BLACK}, {50, 50, BLACK}}},
    // Colours.
    {"colours: named, #rgb, #rrggbb, rgb(), rgb(%)",
     drawing("<rect width=\"20\" height=\"20\" fill=\"green\"/><rect x=\"20\" width=\"20\" height=\"20\" "
             "fill=\"#f00\"/><rect x=\"40\" width=\"20\" height=\"20\" fill=\"#0000FF\"/><rect x=\"60\" "
             "width=\"20\" height=\"20\" fill=\"rgb(255, 0, 0)\"/><rect x=\"80\" width=\"20\" height=\"20\" "
             "fill=\"rgb(0%,0%,100%)\"/><rect y=\"20\" width=\"20\" height=\"20\" fill=\"none\"/>"),
     {{10, 10, GREEN}, {30, 10, RED}, {50, 10, BLUE}, {70, 10, RED}, {90, 10, BLUE}, {10, 30, WHITE}}},
    {"currentColor names the color property",
     drawing("<g color=\"blue\"><rect width=\"50\" height=\"50\" fill=\"currentColor\"/></g>"
             "<rect x=\"50\" width=\"50\" height=\"50\" fill=\"currentColor\"/>"),
     {{25, 25, BLUE}, {75, 25, BLACK}}},
    // Strokes.
    {"stroke width, caps and joins",
     drawing("<path d=\"M20 50 H80\" stroke=\"red\" stroke-width=\"20\" stroke-linecap=\"square\"/>"
             "<path d=\"M20 90 H80\" stroke=\"blue\" stroke-width=\"10\"/>"),
     {{15, 50, RED}, {85, 50, RED}, {50, 41, RED}, {50, 38, WHITE}, {15, 90, WHITE}, {50, 87, BLUE}}},
    {"stroke-dasharray leaves gaps, offset moves them",
     drawing("<path d=\"M0 20 H100\" stroke=\"black\" stroke-width=\"10\" stroke-dasharray=\"20 10\"/>"
             "<path d=\"M0 60 H100\" stroke=\"black\" stroke-width=\"10\" stroke-dasharray=\"20 10\" "
             "stroke-dashoffset=\"10\"/>"),
     {{10, 20, BLACK}, {25, 20, WHITE}, {35, 20, BLACK}, {5, 60, BLACK}, {15, 60, WHITE}, {25, 60, BLACK}}},
    {"stroke-linejoin round rounds the corner",
     drawing("<path d=\"M20 80 V20 H80\" fill=\"none\" stroke=\"black\" stroke-width=\"20\" "
             "stroke-linejoin=\"round\"/><path d=\"M20 80 V20 H80\" transform=\"translate(0 0)\" "
             "fill=\"none\"/>"),
     {{11, 11, WHITE}, {14, 14, BLACK}, {20, 50, BLACK}}},
    // Opacity.
    {"fill-opacity", drawing("<rect width=\"100\" height=\"100\" fill-opacity=\"0.5\"/>"), {{50, 50, GREY}}},
    {"opacity of a group fades its shapes together",
     drawing(
         "<g opacity=\"0.5\"><rect width=\"60\" height=\"100\"/><rect x=\"40\" width=\"60\" height=\"100\"/>"
         "</g>"),
     {{20, 50, GREY}, {50, 50, GREY}, {80, 50, GREY}}},
    {"opacity of a shape fades its fill and stroke together",
     drawing("<rect x=\"20\" y=\"20\" width=\"60\" height=\"60\" stroke=\"black\" stroke-width=\"20\" "
             "opacity=\"0.5\"/>"),
     {{50, 50, GREY}, {20, 20, GREY}, {12, 50, GREY}}},
    {"stroke-opacity",
     drawing("<path d=\"M0 50 H100\" stroke=\"black\" stroke-width=\"20\" stroke-opacity=\"0.5\"/>"),
     {{50, 50, GREY}}},
    {"opacity on the svg element",
     drawing("<rect width=\"100\" height=\"100\"/>", " opacity=\"0.5\""),
     {{50, 50, GREY}}},
    // Transforms.
    {"translate",
     drawing("<rect width=\"20\" height=\"20\" transform=\"translate(50 60)\"/>"),
     {{60, 70, BLACK}, {10, 10, WHITE}}},
    {"scale, and a transform list applied right to left",
     drawing("<rect width=\"10\" height=\"10\" transform=\"translate(50,50) scale(4 2)\"/>"),
     {{88, 68, BLACK}, {88, 72, WHITE}, {48, 55, WHITE}}},
    {"rotate about a point",
     drawing("<rect x=\"40\" y=\"0\" width=\"20\" height=\"50\" transform=\"rotate(90 50 50)\"/>"),
     {{80, 50, BLACK}, {50, 20, WHITE}}},
    {"matrix and skewX",
     drawing("<rect width=\"10\" height=\"10\" transform=\"matrix(1 0 0 1 80 80)\"/>"
             "<rect width=\"20\" height=\"20\" transform=\"skewX(45)\"/>"),
     {{85, 85, BLACK}, {22, 18, BLACK}, {2, 18, WHITE}}},
    {"a group's transform before its children's",
     drawing("<g transform=\"translate(50 0)\"><g transform=\"scale(2)\"><rect width=\"10\" height=\"10\" "
             "transform=\"translate(5 5)\"/></g></g>"),
     {{62, 12, BLACK}, {78, 28, BLACK}, {15, 15, WHITE}, {85, 25, WHITE}}},
    {"a transform that squeezes a shape to nothing draws nothing",
     drawing("<rect width=\"100\" height=\"100\" transform=\"scale(0)\"/><g transform=\"matrix(1e-300 0 0 "
             "1e-300 0 0)\"><rect width=\"100\" height=\"100\"/></g><rect width=\"10\" height=\"10\" "
             "fill=\"red\"/>"),
     {{5, 5, RED}, {50, 50, WHITE}}},
    // The svg element's box.
    {"viewBox scales its units to the box",
     drawing("<rect width=\"5\" height=\"5\"/>", " viewBox=\"0 0 10 10\""),
     {{45, 45, BLACK}, {55, 55, WHITE}}},
    {"viewBox with an origin",
     drawing("<rect x=\"10\" y=\"10\" width=\"5\" height=\"5\"/>", " viewBox=\"10 10 10 10\""),
     {{45, 45, BLACK}, {55, 55, WHITE}}},
    {"preserveAspectRatio: xMidYMid meet centres",
     "<svg width=\"100\" height=\"50\" viewBox=\"0 0 10 10\"><rect width=\"10\" height=\"10\"/></svg>",
     {{20, 25, WHITE}, {30, 25, BLACK}, {70, 25, BLACK}, {80, 25, WHITE}}},
    {"preserveAspectRatio: xMinYMin",
     "<svg width=\"100\" height=\"50\" viewBox=\"0 0 10 10\" preserveAspectRatio=\"xMinYMin\"><rect "
     "width=\"10\" "
     "height=\"10\"/></svg>",
     {{5, 25, BLACK}, {45, 25, BLACK}, {55, 25, WHITE}}},
    {"preserveAspectRatio: xMaxYMax",
     "<svg width=\"100\" height=\"50\" viewBox=\"0 0 10 10\" preserveAspectRatio=\"xMaxYMax meet\"><rect "
     "width=\"10\" height=\"10\"/></svg>",
     {{45, 25, WHITE}, {55, 25, BLACK}}},
    {"preserveAspectRatio: none stretches",
     "<svg width=\"100\" height=\"50\" viewBox=\"0 0 10 10\" preserveAspectRatio=\"none\"><rect width=\"10\" "
     "height=\"5\"/></svg>",
     {{95, 20, BLACK}, {95, 30, WHITE}}},
    {"preserveAspectRatio: slice",
     "<svg width=\"100\" height=\"50\" viewBox=\"0 0 10 10\" preserveAspectRatio=\"xMidYMid slice\"><rect "
     "width=\"10\" height=\"5\"/></svg>",
     {{50, 20, BLACK}, {50, 30, WHITE}}},
    {"percentages of the viewBox",
     drawing("<rect width=\"50%\" height=\"25%\"/>", " viewBox=\"0 0 20 20\""),
     {{45, 20, BLACK}, {55, 20, WHITE}, {45, 30, WHITE}}},
    {"percentages on the svg element are of its viewBox too",
     drawing("<path d=\"M0 5 H10\" stroke=\"black\"/><path d=\"M0 8 H10\" stroke=\"blue\" "
             "style=\"stroke-width:5%\"/>",
             " viewBox=\"0 0 10 10\" stroke-width=\"10%\""),
     {{50, 46, BLACK}, {50, 42, WHITE}, {50, 62, WHITE}, {50, 81, BLUE}, {50, 86, WHITE}}},
    {"lengths in absolute units, 96 px to the inch",
     drawing("<rect width=\"1in\" height=\"10mm\"/>"),
     {{94, 36, BLACK}, {94, 39, WHITE}, {97, 20, WHITE}}},
    // Inheritance and the style attribute.
    {"a group's properties reach its children, which may set their own",
     drawing("<g fill=\"red\" stroke=\"blue\" stroke-width=\"10\"><rect x=\"20\" y=\"20\" width=\"20\" "
             "height=\"20\"/><rect x=\"60\" y=\"60\" width=\"20\" height=\"20\" fill=\"green\" "
             "stroke=\"none\"/></g>"),
     {{30, 30, RED}, {20, 30, BLUE}, {70, 70, GREEN}, {60, 70, GREEN}, {57, 70, WHITE}}},
    {"inherit takes the parent's value",
     drawing(
         "<g fill=\"red\" opacity=\"0.5\"><rect width=\"50\" height=\"100\" fill=\"blue\"/><rect x=\"50\" "
         "width=\"50\" height=\"100\" fill=\"inherit\"/></g>"),
     {{25, 50, {128, 128, 255}}, {75, 50, {255, 128, 128}}}},
    {"values with white space around them, colour names in any case",
     drawing("<rect x=\" 10 \" width=\"80\" height=\"80 \" fill=\" Red\" style=\" fill-opacity : 1 \"/>"),
     {{50, 50, RED}, {5, 50, WHITE}}},
    {"style properties, above the attributes",
     drawing("<rect width=\"50\" height=\"100\" fill=\"red\" style=\"fill: blue; fill-opacity:1\"/>"
             "<g style=\"fill:green\"><rect x=\"50\" width=\"50\" height=\"100\"/></g>"),
     {{25, 50, BLUE}, {75, 50, GREEN}}},
    {"display none hides an element and what it holds",
     drawing(
         "<rect width=\"50\" height=\"50\" display=\"none\"/><g style=\"display:none\"><rect x=\"50\" "
         "width=\"50\" height=\"50\"/></g><rect y=\"50\" width=\"50\" height=\"50\" display=\"inline\"/>"),
     {{25, 25, WHITE}, {75, 25, WHITE}, {25, 75, BLACK}}},
    {"visibility hidden hides, a child may show itself",
     drawing("<g visibility=\"hidden\"><rect width=\"50\" height=\"50\"/><rect x=\"50\" width=\"50\" "
             "height=\"50\" visibility=\"visible\"/></g>"),
     {{25, 25, WHITE}, {75, 25, BLACK}}},
    {"elements nested as deep as may be",
     drawing(nested_groups(MAX_DRAWING_DEPTH - 2, "<rect width=\"10\" height=\"10\"/>")),
     {{5, 5, BLACK}}},
    // What paints nothing, and markup as the HTML parser reads it.
    {"title, desc, metadata and defs paint nothing",
     drawing("<title>code 5</title><desc>mark</desc><metadata><x/></metadata><defs><rect width=\"100\" "
             "height=\"100\"/></defs>text is not drawn<!-- note --><rect width=\"10\" height=\"10\"/>"),
     {{5, 5, BLACK}, {50, 50, WHITE}}},
    {"the HTML parser's names: upper case, viewbox, no xmlns, unclosed tags",
     "<SVG WIDTH=\"100\" HEIGHT=\"100\" viewbox=\"0 0 10 10\"><RECT WIDTH=\"5\" HEIGHT=\"5\" FILL=\"RED\">",
     {{45, 45, RED}, {55, 55, WHITE}}},
    {"shapes without the attributes that give their size draw nothing",
     drawing(
         "<rect width=\"100\" stroke=\"black\"/><rect height=\"100\" stroke=\"black\"/><circle cx=\"50\" "
         "stroke=\"black\"/><ellipse stroke=\"black\"/><path stroke=\"black\"/><polygon stroke=\"black\"/>"
         "<rect x=\"90\" width=\"10\" height=\"10\"/>"),
     {{50, 0.5, WHITE}, {0.5, 50, WHITE}, {50, 50, WHITE}, {95, 5, BLACK}}},
    {"the attributes that change nothing",
     "<svg data-code=\"c5\" xmlns=\"http://www.w3.org/2000/svg\" "
     "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" "
     "baseProfile=\"full\" id=\"d\" xml:space=\"preserve\" x=\"40\" y=\"40\" width=\"100\" height=\"100\">"
     "<rect id=\"r\" width=\"10\" height=\"10\" shape-rendering=\"crispEdges\"/></svg>",
     {{5, 5, BLACK}, {45, 45, WHITE}}},
    {"a drawing as the code pipeline makes them",
     "<svg width=\"56.73758865248227\" height=\"56.73758865248227\" viewBox=\"0 0 56.73758865248227 "
     "56.73758865248227\" xmlns=\"http://www.w3.org/2000/svg\">\n<rect x=\"0.0000\" y=\"0.0000\" "
     "width=\"56.73758865248227\" height=\"56.73758865248227\" fill=\"black\"/>\n<rect x=\"35.4610\" "
     "y=\"7.0922\" width=\"14.18439716312057\" height=\"7.092198581560284\" fill=\"white\"/>\n</svg>\n",
     {{3, 3, BLACK}, {40, 10, WHITE}, {53, 53, BLACK}}},
};

// Runs each row through both entry points, which have to agree: drawing_refusal gives no reason
// and record_svg_drawing returns a recording that shows the expected colours.
TEST(SvgDrawing, DrawsWhatTheDrawingSays) {
  for (const DrawingCase& c : DRAWN) {
    SCOPED_TRACE(c.name + ": " + c.markup);
    // Asked before drawing, so a row refused by mistake is reported with its reason. The check
    // does not stop the test; the constructor below would then throw, and the exception would end
    // the whole test with the rows after it unseen.
    EXPECT_EQ(drawing_refusal(c.markup), std::nullopt);
    const DrawnImage image(c.markup);
    // Probes after a special element also show that drawing goes on. A scale of 0 cannot be
    // inverted, and cairo puts a context given such a matrix into a lasting error state; the red
    // square that follows those shapes must still appear at 5, 5.
    for (const Probe& probe : c.probes) {
      const Colour seen = image.at(probe.x, probe.y);
      // Expecting rather than asserting lets the other probes of the row report too, and the
      // pattern of wrong colours often shows whether a shape is missing, shifted or wrongly
      // scaled.
      EXPECT_TRUE(near(seen, probe.colour)) << "at (" << probe.x << ", " << probe.y << "): " << text_of(seen)
                                            << ", expected " << text_of(probe.colour);
    }
  }
}

// A drawing and the extents its recording has to have, in mm rather than CSS px.
struct SizeCase {
  std::string markup;
  double width_mm;
  double height_mm;
};

// Pins the extents of the recording: the drawing's own size when both width and height are given
// as absolute lengths, and otherwise CELL_MM both ways. A percentage or a missing side makes the
// whole size fall back, so width 50 without a height is a full cell and not a strip.
TEST(SvgDrawing, TheRecordingIsTheDrawingsOwnSizeOrACell) {
  // PX_PER_MM is not exactly 96 / 25.4: the second row makes 37.825 px equal to 10 mm, where 96 px
  // to the inch would give 37.795. Units inside a drawing go by the inch, so "15mm" is first
  // 56.693 px and then about 14.988 mm of recording, not 15. In the same way 1in and 72pt are both
  // 96 px.
  const std::vector<SizeCase> cases = {
      {"<svg width=\"56.73758865248227\" height=\"56.73758865248227\"></svg>", CELL_MM, CELL_MM},
      {"<svg width=\"37.825059101654844\" height=\"75.65011820330969px\"/>", 10, 20},
      {"<svg width=\"15mm\" height=\"1.5cm\"></svg>", 15 * 96 / 25.4 / PX_PER_MM, 15 * 96 / 25.4 / PX_PER_MM},
      {"<svg width=\"1in\" height=\"72pt\"></svg>", 96 / PX_PER_MM, 96 / PX_PER_MM},
      {"<svg></svg>", CELL_MM, CELL_MM},
      {"<svg width=\"100%\" height=\"50\"></svg>", CELL_MM, CELL_MM},
      {"<svg width=\"50\"></svg>", CELL_MM, CELL_MM},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.markup);
    cairo_surface_t* recording = record_svg_drawing(c.markup);
    cairo_rectangle_t extents{};
    // A false result means that the recording has no bounds and the extents say nothing, so the
    // test stops here and does not compare them.
    ASSERT_TRUE(cairo_recording_surface_get_extents(recording, &extents));
    // The recording has to start at the origin, because DrawnImage, like the probe coordinates,
    // places it at 0, 0 without looking at the offset.
    EXPECT_EQ(extents.x, 0);
    EXPECT_EQ(extents.y, 0);
    // Tight enough to tell 14.988 mm from 15 mm, yet wide enough for the rounding of the
    // divisions.
    EXPECT_NEAR(extents.width, c.width_mm, 1e-9);
    EXPECT_NEAR(extents.height, c.height_mm, 1e-9);
    cairo_surface_destroy(recording);
  }
  // Without a viewBox, a drawing without a size of its own is drawn in CSS px in a cell.
  const DrawnImage cell("<svg><rect width=\"28\" height=\"28\" fill=\"red\"/></svg>");
  // The rect ends at 28 px, so pixel 26 is inside and pixel 30 outside. Stretching or shrinking
  // the drawing by a tenth to fit the cell would turn one of the two checks wrong.
  EXPECT_TRUE(near(cell.at(26, 26), RED));
  EXPECT_TRUE(near(cell.at(30, 30), WHITE));
}

// One drawing that has to be refused and the full reason expected for it.
struct RefusedCase {
  std::string name;
  std::string markup;
  // Compared as a whole, so it fixes the kind of refusal as well as the element, attribute or
  // value it names. Values are quoted as written: broken path data is given back entire, not just
  // the part that could not be read.
  std::string reason;
};

// Neighbouring rows keep similar reasons apart. A viewBox width of -10 is a negative value, one of
// 0 an empty size. 1e999 does not fit a double and counts as unreadable, while 1e300 can be read
// but not drawn and gets UNUSABLE_NUMBER_TEXT, as does a page size of 1e9. A fill of "url(#g)" is
// reported as a reference and not as an unknown colour. The names in the reasons keep SVG
// spelling, as in linearGradient.
const std::vector<RefusedCase> REFUSED = {
    // Not one svg element.
    {"nothing", "", std::string(NOT_ONE_SVG_TEXT)},
    {"no svg", "<div></div>", std::string(NOT_ONE_SVG_TEXT)},
    {"two drawings", "<svg></svg><svg></svg>", std::string(NOT_ONE_SVG_TEXT)},
    {"text beside the drawing", "code<svg></svg>", std::string(NOT_ONE_SVG_TEXT)},
    {"HTML after the drawing", "<svg></svg><p>5</p>", std::string(NOT_ONE_SVG_TEXT)},
    // Elements.
    {"text", drawing("<text x=\"5\" y=\"5\">5</text>"), unsupported_element_text("text")},
    {"image", drawing("<image width=\"5\" height=\"5\" href=\"a.png\"/>"), unsupported_element_text("image")},
    {"use", drawing("<use href=\"#a\"/>"), unsupported_element_text("use")},
    {"a link", drawing("<a><rect width=\"5\" height=\"5\"/></a>"), unsupported_element_text("a")},
    {"a gradient outside defs", drawing("<linearGradient id=\"g\"/>"),
     unsupported_element_text("linearGradient")},
    {"foreignObject", drawing("<foreignObject><div>5</div></foreignObject>"),
     unsupported_element_text("foreignObject")},
    {"a stylesheet", drawing("<style>rect { fill: red }</style>"), unsupported_element_text("style")},
    {"a nested svg", drawing("<svg width=\"5\" height=\"5\"></svg>"), unsupported_element_text("svg")},
    {"an unknown element", drawing("<mark5/>"), unsupported_element_text("mark5")},
    {"elements nested too deep",
     drawing(nested_groups(MAX_DRAWING_DEPTH - 1, "<rect width=\"10\" height=\"10\"/>")),
     too_deep_text(MAX_DRAWING_DEPTH)},
    // Attributes and style properties.
    {"class, which the document's stylesheet could match",
     drawing("<rect class=\"line\" width=\"5\" height=\"5\"/>"), unsupported_attribute_text("rect", "class")},
    {"clip-path", drawing("<rect clip-path=\"url(#c)\" width=\"5\" height=\"5\"/>"),
     unsupported_attribute_text("rect", "clip-path")},
    {"filter", drawing("<g filter=\"url(#f)\"></g>"), unsupported_attribute_text("g", "filter")},
    {"xlink:href", drawing("<rect xlink:href=\"#a\" width=\"5\" height=\"5\"/>"),
     unsupported_attribute_text("rect", "xlink:href")},
    {"a transform on the svg element", drawing("", " transform=\"scale(2)\""),
     unsupported_attribute_text("svg", "transform")},
    {"another shape's geometry", drawing("<rect cx=\"5\" width=\"5\" height=\"5\"/>"),
     unsupported_attribute_text("rect", "cx")},
    {"a style property not drawn",
     drawing("<rect style=\"fill:red; clip-path:url(#c)\" width=\"5\" height=\"5\"/>"),
     unsupported_property_text("rect", "clip-path")},
    {"geometry given in style", drawing("<rect style=\"width:5px\" width=\"5\" height=\"5\"/>"),
     unsupported_property_text("rect", "width")},
    // Values.
    {"a miter limit below 1", drawing("<path d=\"M0 0 H5\" stroke-miterlimit=\"0.5\"/>"),
     unreadable_value_text("stroke-miterlimit", "0.5")},
    {"a broken number", drawing("<rect width=\"5x\" height=\"5\"/>"), unreadable_value_text("width", "5x")},
    {"broken path data", drawing("<path d=\"M 10 10 L x\"/>"), unreadable_value_text("d", "M 10 10 L x")},
    {"path data without a moveto", drawing("<path d=\"L 10 10\"/>"), unreadable_value_text("d", "L 10 10")},
    {"an odd list of points", drawing("<polygon points=\"1 2 3\"/>"),
     unreadable_value_text("points", "1 2 3")},
    {"a broken transform", drawing("<rect width=\"5\" height=\"5\" transform=\"rotate(\"/>"),
     unreadable_value_text("transform", "rotate(")},
    {"an unknown colour", drawing("<rect width=\"5\" height=\"5\" fill=\"reddish\"/>"),
     unreadable_value_text("fill", "reddish")},
    {"a colour with alpha", drawing("<rect width=\"5\" height=\"5\" fill=\"rgba(0,0,0,0.5)\"/>"),
     unreadable_value_text("fill", "rgba(0,0,0,0.5)")},
    {"a gradient fill", drawing("<rect width=\"5\" height=\"5\" fill=\"url(#g)\"/>"), reference_text("fill")},
    {"a pattern stroke with a fallback", drawing("<rect width=\"5\" height=\"5\" stroke=\"url(#p) red\"/>"),
     reference_text("stroke")},
    {"a negative width", drawing("<rect width=\"-5\" height=\"5\"/>"), negative_value_text("width")},
    {"a negative radius", drawing("<circle r=\"-5\"/>"), negative_value_text("r")},
    {"a negative stroke width", drawing("<rect width=\"5\" height=\"5\" stroke-width=\"-1\"/>"),
     negative_value_text("stroke-width")},
    {"an ellipse with one radius alone", drawing("<ellipse rx=\"5\"/>"),
     missing_attribute_text("ellipse", "ry")},
    {"a shape inside a shape",
     drawing("<rect width=\"5\" height=\"5\"><rect width=\"5\" height=\"5\"/></rect>"),
     unsupported_element_text("rect")},
    {"an animation", drawing("<rect width=\"5\" height=\"5\"><animate attributeName=\"x\"/></rect>"),
     unsupported_element_text("animate")},
    {"a negative viewBox", drawing("", " viewBox=\"0 0 -10 10\""), negative_value_text("viewBox")},
    {"an empty viewBox", drawing("", " viewBox=\"0 0 0 10\""), std::string(EMPTY_SIZE_TEXT)},
    {"a drawing of no width", "<svg width=\"0\" height=\"10\"></svg>", std::string(EMPTY_SIZE_TEXT)},
    {"a negative size", "<svg width=\"-10\" height=\"10\"></svg>", negative_value_text("width")},
    {"an unreadable size", "<svg width=\"ten\" height=\"10\"></svg>", unreadable_value_text("width", "ten")},
    {"a size in em", "<svg width=\"2em\" height=\"10\"></svg>", std::string(FONT_RELATIVE_LENGTH_TEXT)},
    {"a length in ex", drawing("<rect width=\"1ex\" height=\"5\"/>"), std::string(FONT_RELATIVE_LENGTH_TEXT)},
    {"a number too large for a double", drawing("<rect width=\"1e999\" height=\"5\"/>"),
     unreadable_value_text("width", "1e999")},
    {"not a number", drawing("<rect width=\"5\" height=\"5\" x=\"nan\"/>"),
     unreadable_value_text("x", "nan")},
    {"a size too large for a double", "<svg width=\"1e999\" height=\"10\"></svg>",
     unreadable_value_text("width", "1e999")},
    {"a transform too large to draw",
     drawing("<g transform=\"scale(1e300)\"><rect width=\"5\" height=\"5\"/></g>"),
     std::string(UNUSABLE_NUMBER_TEXT)},
    {"a shape too large to draw", drawing("<rect width=\"1e300\" height=\"5\"/>"),
     std::string(UNUSABLE_NUMBER_TEXT)},
    {"an arc too large to draw", drawing("<circle r=\"1e300\"/>"), std::string(UNUSABLE_NUMBER_TEXT)},
    {"a size beyond any page", "<svg width=\"1e9\" height=\"10\"></svg>", std::string(UNUSABLE_NUMBER_TEXT)},
};

// Checks that a refusal is the same by both ways: returned by drawing_refusal, and thrown as a
// GeneralFailure by record_svg_drawing with the bare reason as its text.
TEST(SvgDrawing, RefusesWhatItCannotDrawWithTheReason) {
  for (const RefusedCase& c : REFUSED) {
    SCOPED_TRACE(c.name + ": " + c.markup);
    // The result is optional, and an empty one equals no string, so a drawing accepted by mistake
    // fails here too.
    EXPECT_EQ(drawing_refusal(c.markup), c.reason);
    try {
      // Should the drawing be recorded after all, the surface is still released before the failure
      // is noted. ADD_FAILURE does not throw, so the catch below sees only what record_svg_drawing
      // throws.
      cairo_surface_destroy(record_svg_drawing(c.markup));
      ADD_FAILURE() << "drawn";
    } catch (const GeneralFailure& e) {
      EXPECT_EQ(std::string(e.what()), c.reason);
    }
  }
  // Through the recordings, the failure names the code.
  DrawingRecordings recordings;
  // DrawingRecordings is given a code number along with the markup, and its failure has to wrap
  // the bare reason so that a reader can tell which code is at fault.
  try {
    (void)recordings.recording(15, drawing("<text>5</text>"));
    ADD_FAILURE() << "drawn";
  } catch (const GeneralFailure& e) {
    EXPECT_EQ(std::string(e.what()), drawing_failure_text(15, unsupported_element_text("text")));
    // The line above builds its expectation with the text functions, so it would follow a change
    // in their wording. The message written out here pins what the user reads, with the number 15
    // and the element name in their places.
    EXPECT_EQ(std::string(e.what()), "无法绘制码 15 的图形: 不支持的元素 text");
  }
}

}  // namespace
}  // namespace tape::print
