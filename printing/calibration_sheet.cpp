/*
 * Lays out and draws a calibration page: two measuring bars, their labels and some lines of text.
 * The constructor fixes the geometry in millimetres, with y growing down the page, in along_,
 * across_ and texts_; marks and draw only read it and ignore the page number they are given. The
 * tape's direction is the page's width on a sheet but its height on a roll, so the two bars swap
 * directions between the branches.
 */
#include "calibration_sheet.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "print_font.h"
#include "print_geometry.h"
#include "printing_text.h"

namespace tape::printing {

namespace {

constexpr double SIDE_MM = 12;  // a sheet's bars and texts from its edges
constexpr double FONT_MM = 3;
constexpr double LINE_PITCH_MM = 4.6;
constexpr double LABEL_FONT_MM = 2.8;

print::Point plus(print::Point p, double dx, double dy) { return {p.x + dx, p.y + dy}; }

// A bar from `from` `length` mm in the direction (dx, dy), its end marks across it.
print::ScaleCheck bar(print::Point from, double dx, double dy, double length) {
  // (dx, dy) must have length 1, or the drawn bar would differ from the length stored with it. The
  // end marks use the perpendicular (-dy, dx): for a bar running down, (0, 1), they reach half a
  // mark to the left and right.
  const double half = print::SCALE_END_MARK_MM / 2;
  const print::Point to = plus(from, dx * length, dy * length);
  return {length,
          {from, to},
          {print::Line{plus(from, -dy * half, dx * half), plus(from, dy * half, -dx * half)},
           print::Line{plus(to, -dy * half, dx * half), plus(to, dy * half, -dx * half)}}};
}

// Shrinks the font when the text would be wider than width_mm: a text of 20 em at 3 mm needs 60
// mm, so in 48 mm it is set at 2.4 mm. The stored width belongs to the font finally chosen, which
// draw needs for centring.
print::TextLine text_line(std::string text, print::Point anchor, double font_mm, print::TextAlign align,
                          double width_mm, print::Point direction = {1, 0}) {
  const double em = print::print_font_advance_em(text);
  const double font = std::min(font_mm, width_mm / em);
  return {std::move(text), anchor, font, align, direction, em * font};
}

}  // namespace

// bars_ is computed from the member paper_, since the argument has been moved from by then; paper_
// must therefore stay declared before bars_.
CalibrationSheet::CalibrationSheet(std::string printer, print::Paper paper)
    : paper_(std::move(paper)), bars_(calibration_bars(paper_)) {
  const std::vector<std::string> lines = calibration_sheet_lines(printer, paper_, bars_);
  const double width = paper_.width_mm;
  const double height = paper_.height_mm;
  if (paper_.kind == print::PaperKind::sheet) {
    // The texts at the top left, the bar along the tape along the bottom, the bar across it at the right.
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // The extra 10 mm keeps the texts clear of the across bar at the right and of the label
      // beside it.
      texts_.push_back(text_line(lines[i], {SIDE_MM, SIDE_MM + 4 + LINE_PITCH_MM * static_cast<double>(i)},
                                 FONT_MM, print::TextAlign::left, width - 2 * SIDE_MM - 10));
    }
    along_ = bar({SIDE_MM, height - SIDE_MM}, 1, 0, bars_.along_mm);
    texts_.push_back(text_line(bar_label(ALONG_NAME, bars_.along_mm),
                               {SIDE_MM + bars_.along_mm / 2, height - SIDE_MM - 3}, LABEL_FONT_MM,
                               print::TextAlign::centre, bars_.along_mm));
    // Ends the across bar 5 mm above the along bar's line: on a sheet 210 mm high it runs from 13
    // to 193, with the other bar at 198.
    const double across_top = height - SIDE_MM - 5 - bars_.across_mm;
    across_ = bar({width - SIDE_MM, across_top}, 0, 1, bars_.across_mm);
    texts_.push_back(text_line(bar_label(ACROSS_NAME, bars_.across_mm),
                               {width - SIDE_MM - 3, across_top + bars_.across_mm / 2}, LABEL_FONT_MM,
                               print::TextAlign::centre, bars_.across_mm, {0, -1}));
    return;
  }
  // A roll: the texts centred at the top, the bar across the roll below them, the bar along it down the page.
  const double font = print::ROLL_FONT_MM;
  double baseline = print::ROLL_EDGE_MM + 3;
  for (const std::string& line : lines) {
    texts_.push_back(text_line(line, {width / 2, baseline}, font, print::TextAlign::centre, width - 4));
    baseline += print::ROLL_LINE_PITCH_MM;
  }
  across_ = bar({(width - bars_.across_mm) / 2, 34}, 1, 0, bars_.across_mm);
  texts_.push_back(text_line(bar_label(ACROSS_NAME, bars_.across_mm), {width / 2, 32}, font,
                             print::TextAlign::centre, bars_.across_mm));
  // The 40 mm start matches the head distance that calibration_bars subtracts when it chooses this
  // bar's length.
  along_ = bar({width / 2, 40}, 0, 1, bars_.along_mm);
  texts_.push_back(text_line(bar_label(ALONG_NAME, bars_.along_mm), {width / 2 - 3, 40 + bars_.along_mm / 2},
                             font, print::TextAlign::centre, bars_.along_mm, {0, -1}));
}

// Gives three boxes for each bar, the bar itself and its two end marks; the texts are not
// reported.
std::vector<Mark> CalibrationSheet::marks(std::int64_t) const {
  std::vector<Mark> marks;
  for (const print::ScaleCheck* check : {&along_, &across_}) {
    for (const print::Line& line : {check->bar, check->end_marks[0], check->end_marks[1]}) {
      marks.push_back({Mark::Kind::scale_bar, line_box(line)});
    }
  }
  return marks;
}

GreyImage CalibrationSheet::draw(std::int64_t, double x_dpi, double y_dpi, int x, int y, int width,
                                 int height) const {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  cairo_t* cr = cairo_create(surface);
  // The window's offset is in pixels, so it is applied outside the scaling to millimetres. At 254
  // dpi a millimetre is 10 pixels, and with x = 100 a point at 12 mm lands in column 20.
  cairo_translate(cr, -x, -y);
  cairo_scale(cr, x_dpi / MM_PER_INCH, y_dpi / MM_PER_INCH);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  cairo_set_line_width(cr, print::LINE_WIDTH_MM);
  // Butt caps end the ink exactly at the bar's ends; other caps would lengthen the bar the user
  // measures.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  for (const print::ScaleCheck* check : {&along_, &across_}) {
    for (const print::Line& line : {check->bar, check->end_marks[0], check->end_marks[1]}) {
      cairo_move_to(cr, line.from.x, line.from.y);
      cairo_line_to(cr, line.to.x, line.to.y);
    }
  }
  cairo_stroke(cr);
  cairo_set_font_face(cr, print::print_font_face());
  for (const print::TextLine& line : texts_) {
    cairo_save(cr);
    cairo_set_font_size(cr, line.font_mm);
    cairo_translate(cr, line.anchor.x, line.anchor.y);
    cairo_rotate(cr, std::atan2(line.direction.y, line.direction.x));
    // The origin now lies at the anchor and the x axis runs along the text, so centring is a step
    // back by half the width, whatever the direction.
    cairo_move_to(cr, line.align == print::TextAlign::centre ? -line.width_mm / 2 : 0, 0);
    cairo_show_text(cr, line.text.c_str());
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  // Pending drawing must reach the pixels before they are read directly.
  cairo_surface_flush(surface);
  GreyImage grey;
  grey.width = width;
  grey.height = height;
  grey.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      // The surface holds ink coverage, which is inverted here: untouched paper becomes 255 and
      // full ink 0. Rows are stride bytes apart, which can exceed width, so the pixels cannot be
      // copied as one block.
      grey.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(col)] = static_cast<std::uint8_t>(255 - data[row * stride + col]);
    }
  }
  cairo_surface_destroy(surface);
  return grey;
}

}  // namespace tape::printing
