// Where the writer places a drawing, as cairo would paint it: numbers written as cairo writes them, and for
// drawings painted under all kinds of transformations (turned, skewed, mirrored, tiny, far away) the matrix
// cairo itself writes, read back from cairo's own page.
#include "cell_placement.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "flate.h"
#include "pdf_numbers.h"
#include "pdf_objects.h"

namespace tape::print {
namespace {

struct NumberCase {
  double value;
  std::string text;
};

TEST(CairoNumbers, AreWrittenAsCairoWritesThem) {
  const std::vector<NumberCase> cases = {
      {0, "0"},
      {-0.0, "0"},
      {2, "2"},
      {-1.5, "-1.5"},
      {595.275591, "595.275591"},
      {841.8897637795276, "841.889764"},
      {2.834645669291339, "2.834646"},
      {0.1, "0.1"},
      {0.05, "0.05"},  // below 0.1: six significant digits after the zeros
      {0.0123456789, "0.0123457"},
      {-0.000012345678, "-0.0000123457"},
      {1e-20, "0"},              // more zeros than cairo prints at all
      {0.0078125, "0.0078125"},  // exactly representable, printed whole
      {123456789.123456789, "123456789.123457"},
      {0.9999999, "1"},
  };
  for (const NumberCase& c : cases) {
    std::string text;
    append_cairo_number(text, c.value);
    EXPECT_EQ(text, c.text) << c.value;
  }
  std::string matrix;
  append_cairo_matrix(matrix, {2, 1e-13, -1e-11, 3, 2e-12, 5});  // below 1e-12 of the largest (3): 0
  EXPECT_EQ(matrix, "2 0 -0.00000000001 3 0 5");
  std::string shared;
  CairoMatrixTexts texts;
  for (const double x : {1.0, 2.5, -0.05}) {
    const cairo_matrix_t m{2.834646, 0, 0, -2.834646, x, 7};
    std::string alone;
    append_cairo_matrix(alone, m);
    shared.clear();
    texts.append(shared, m);
    EXPECT_EQ(shared, alone);
  }
  shared.clear();
  texts.append(shared, {1, 0, 0, 1, 0, 0});
  EXPECT_EQ(shared, "1 0 0 1 0 0");
}

cairo_status_t append_to(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The matrices cairo writes on its page for `paints`, each a recording painted at a point after a
// transformation, in order.
struct Paint {
  cairo_matrix_t transform;
  double x;
  double y;
};

constexpr double PAGE = 100'000;

std::vector<std::string> matrices_cairo_writes(const std::vector<Paint>& paints,
                                               std::vector<std::string>& mine) {
  const cairo_rectangle_t box{0, 0, 15, 15};
  cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &box);
  cairo_t* drawing = cairo_create(recording);
  cairo_rectangle(drawing, 1, 1, 5, 5);
  cairo_fill(drawing);
  cairo_destroy(drawing);

  std::string file;
  // A page large enough for every paint: cairo leaves out what falls beside its page.
  cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(append_to, &file, PAGE, PAGE);
  cairo_t* cr = cairo_create(pdf);
  for (const Paint& paint : paints) {
    cairo_save(cr);
    cairo_transform(cr, &paint.transform);
    std::string text;
    append_cairo_matrix(text, cell_placement(device_to_user_matrix(cr), paint.x, paint.y));
    mine.push_back(text);
    cairo_set_source_surface(cr, recording, paint.x, paint.y);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(pdf);
  cairo_surface_destroy(recording);

  // The page's content: its only stream without /Type.
  const pdf::ObjectOffsets offsets = pdf::object_offsets(file);
  std::vector<std::string> written;
  for (const auto& [number, offset] : offsets) {
    const std::optional<pdf::Object> object = pdf::object_at(file, offset, &offsets);
    if (!object || !object->has_stream) continue;
    const std::string value = file.substr(object->value.at, object->value.length);
    if (value.find("/Type") != std::string::npos) continue;
    const std::optional<std::string> content =
        inflated(std::string_view(file).substr(object->stream.at, object->stream.length), 1'000'000);
    if (!content) continue;
    std::size_t at = 0;
    while ((at = content->find(" cm\n/a", at)) != std::string::npos) {
      const std::size_t line = content->rfind('\n', at - 1) + 1;
      written.push_back(content->substr(line, at - line));
      ++at;
    }
  }
  return written;
}

TEST(CellPlacement, IsTheMatrixCairoWritesForARecordingPainted) {
  std::vector<Paint> paints = {
      {{2.834646, 0, 0, 2.834646, 0, 0}, 0, 0},
      {{2.834646, 0, 0, 2.834646, 10, 20}, 36.5, 93.625},
      {{0, 2.834646, -2.834646, 0, 500, 30}, 12.125, 5},          // a roll's strip, turned
      {{2.834646, 0, 0, 2.834646, -272000, 0}, 4799 * 20.0, 25},  // far along, back on the page
      {{1e-7, 0, 0, 1e-7, 3, 4}, 1, 1},                           // tiny: numbers below 0.1
      {{-1, 0, 0, 1, 3000, 0}, 2, 2},                             // mirrored
      {{1, 0.3, -0.2, 1, 0, 0}, 7, 9},                            // skewed
  };
  std::mt19937 random(20270104);
  std::uniform_real_distribution<double> entry(-5, 5);
  std::uniform_real_distribution<double> place(-1000, 1000);
  for (int i = 0; i < 200; ++i) {
    cairo_matrix_t m{
        entry(random),           entry(random), entry(random), entry(random), PAGE / 2 + place(random),
        PAGE / 2 + place(random)};
    if (std::fabs(m.xx * m.yy - m.xy * m.yx) < 0.01) continue;
    paints.push_back({m, place(random), place(random)});
  }
  std::vector<std::string> mine;
  const std::vector<std::string> cairos = matrices_cairo_writes(paints, mine);
  ASSERT_EQ(cairos.size(), paints.size());
  for (std::size_t i = 0; i < paints.size(); ++i) EXPECT_EQ(mine[i], cairos[i]) << "paint " << i;
}

}  // namespace
}  // namespace tape::print
