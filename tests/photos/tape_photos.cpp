/*
 * Draws tape at a known scale, damages it and turns it into photos, keeping a matrix from tape
 * millimetres to image pixels beside the picture so that a reader's result can be checked. A
 * drawing comes either straight from code numbers (draw_tape) or from a PDF written by the print
 * code and rendered by Poppler (printed_tape). Damage from tear goes into the drawing itself, so
 * it must be done before photograph, which warps the drawing and multiplies the warp into the
 * matrix. Last comes develop, which changes grey values but moves nothing, so the matrix still
 * holds. Random effects come from generators seeded by the caller, so equal input and seed repeat
 * the same picture.
 */
#include "tape_photos.h"

#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/aruco.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "page_drawings.h"
#include "paper.h"
#include "tape_document.h"
#include "tape_geometry.h"
#include "tape_pdf.h"

namespace tape::test_photos {

namespace {

constexpr double MARGIN_MM = 12;  // paper around the tape
// The frame and ticks as the document draws them, in millimetres.
constexpr double BORDER_TOP_MM = mm_of_px(BORDER_TOP_PX);
constexpr double BORDER_BOTTOM_MM = mm_of_px(BORDER_BOTTOM_PX);
constexpr double INNER_HEIGHT_MM = mm_of_px(FRAME_INNER_HEIGHT_PX);
// v = 0 is the lower edge of the top border, so the tape's full height runs from v =
// -BORDER_TOP_MM to INNER_HEIGHT_MM + BORDER_BOTTOM_MM.
constexpr double TAPE_HEIGHT_MM = BORDER_TOP_MM + INNER_HEIGHT_MM + BORDER_BOTTOM_MM;
constexpr double TICK_WIDTH_MM = mm_of_px(TICK_WIDTH_PX);
constexpr double TICK_HEIGHT_MM = mm_of_px(TICK_HEIGHT_PX);
constexpr double TABLE_GREY = 105;
// A marker is its 6 x 6 bits inside a one-cell black border.
constexpr int MARKER_CELLS = 8;

// Adds to `ink` (0 paper .. 1 black) the share of each pixel that the rectangle [x0, x1] x [y0, y1] covers,
// in the drawing's coordinates (pixel i covers i - 0.5 .. i + 0.5).
void cover(cv::Mat& ink, double x0, double y0, double x1, double y1) {
  // Adding 0.5 before the floor finds the pixel that holds an edge: x0 = 2.7 gives floor(3.2) = 3,
  // and pixel 3 (2.5 to 3.5) is covered by 0.8. A rectangle wholly outside the drawing leaves the
  // last index below the first, and the loops do nothing.
  const int i0 = std::max(0, static_cast<int>(std::floor(x0 + 0.5)));
  const int i1 = std::min(ink.cols - 1, static_cast<int>(std::floor(x1 + 0.5)));
  const int j0 = std::max(0, static_cast<int>(std::floor(y0 + 0.5)));
  const int j1 = std::min(ink.rows - 1, static_cast<int>(std::floor(y1 + 0.5)));
  const auto overlap = [](double a0, double a1, int pixel) {
    return std::max(0.0, std::min(a1, pixel + 0.5) - std::max(a0, pixel - 0.5));
  };
  // Shares are added, not overwritten, so two rectangles that meet inside a pixel together fill it
  // and leave no pale seam. The sum is not limited here; the caller must clamp it.
  for (int j = j0; j <= j1; ++j) {
    const double wy = overlap(y0, y1, j);
    auto* row = ink.ptr<float>(j);
    for (int i = i0; i <= i1; ++i) row[i] += static_cast<float>(wy * overlap(x0, x1, i));
  }
}

// The division by the third coordinate lets this take perspective matrices as well as affine ones,
// for which it is 1.
cv::Point2d apply(const cv::Matx33d& h, cv::Point2d p) {
  const cv::Vec3d q = h * cv::Vec3d(p.x, p.y, 1);
  return {q[0] / q[2], q[1] / q[2]};
}

// The pixel rectangle of tape millimetres [u0, u1] x [v0, v1], clipped to the drawing.
cv::Rect pixels_of(const DrawnTape& tape, double u0, double v0, double u1, double v1) {
  // Rounding picks the first pixel inside the edge, and the far corner is exclusive. At 7 px/mm
  // with the 12 mm margin, u = 0 lies at 83.5 and rounds to 84, the pixel that covers 83.5 to
  // 84.5.
  const cv::Point2d a = apply(tape.tape_to_image, {u0, v0});
  const cv::Point2d b = apply(tape.tape_to_image, {u1, v1});
  const cv::Rect rect(cv::Point(static_cast<int>(std::lround(a.x)), static_cast<int>(std::lround(a.y))),
                      cv::Point(static_cast<int>(std::lround(b.x)), static_cast<int>(std::lround(b.y))));
  return rect & cv::Rect(0, 0, tape.image.cols, tape.image.rows);
}

}  // namespace

// Gathers ink as fractional pixel cover and turns it into grey at the end, so edges between pixels
// come out smooth at any scale. The column count is taken from row1, and row2 is read at the same
// indexes, so it must be at least as long.
DrawnTape draw_tape(const CodeRows& rows, double px_per_mm) {
  DrawnTape tape;
  tape.px_per_mm = px_per_mm;
  tape.columns = static_cast<std::int64_t>(rows.row1.size());
  const double length_mm = COLUMN_PITCH_MM * static_cast<double>(tape.columns);
  const cv::Size size(static_cast<int>(std::ceil((length_mm + 2 * MARGIN_MM) * px_per_mm)),
                      static_cast<int>(std::ceil((TAPE_HEIGHT_MM + 2 * MARGIN_MM) * px_per_mm)));
  // Pixel i covers i - 0.5 .. i + 0.5, so the drawing's left edge is at -0.5.
  tape.tape_to_image = cv::Matx33d(px_per_mm, 0, MARGIN_MM * px_per_mm - 0.5, 0, px_per_mm,
                                   (MARGIN_MM + BORDER_TOP_MM) * px_per_mm - 0.5, 0, 0, 1);
  cv::Mat ink(size, CV_32F, cv::Scalar(0));
  const auto rectangle = [&](double u0, double v0, double u1, double v1) {
    const cv::Point2d a = apply(tape.tape_to_image, {u0, v0});
    const cv::Point2d b = apply(tape.tape_to_image, {u1, v1});
    cover(ink, a.x, a.y, b.x, b.y);
  };
  rectangle(0, -BORDER_TOP_MM, length_mm, 0);
  rectangle(0, INNER_HEIGHT_MM, length_mm, INNER_HEIGHT_MM + BORDER_BOTTOM_MM);
  // Ticks stand on the bottom border and rise into the frame, their left edges at whole multiples
  // of the interval.
  for (double u = 0; u < length_mm; u += TICK_INTERVAL_MM) {
    rectangle(u, INNER_HEIGHT_MM - TICK_HEIGHT_MM, u + TICK_WIDTH_MM, INNER_HEIGHT_MM);
  }
  const auto dictionary = cv::aruco::getPredefinedDictionary(cv::aruco::DICT_6X6_1000);
  const double cell = CELL_MM / MARKER_CELLS;
  for (std::int64_t c = 0; c < tape.columns; ++c) {
    for (int row = 0; row < 2; ++row) {
      const int code = (row == 0 ? rows.row1 : rows.row2)[static_cast<std::size_t>(c)];
      // The dictionary holds 1000 markers, so 0 to 999 are valid; -1 or 1000 throws before a
      // marker is asked for.
      if (code < 0 || code >= 1000) throw std::invalid_argument("no DICT_6X6_1000 marker for this code");
      cv::Mat bits;
      // With a side of MARKER_CELLS pixels and a border one bit wide, each pixel of `bits` is one
      // marker cell, and 0 means black.
      cv::aruco::drawMarker(dictionary, code, MARKER_CELLS, bits, 1);
      const double u = COLUMN_PITCH_MM * static_cast<double>(c) + GRID_LEFT_MM;
      const double v = GRID_TOP_MM + row * (CELL_MM + GAP_MM);
      for (int y = 0; y < MARKER_CELLS; ++y) {
        for (int x = 0; x < MARKER_CELLS; ++x) {
          if (bits.at<std::uint8_t>(y, x) == 0) {
            rectangle(u + x * cell, v + y * cell, u + (x + 1) * cell, v + (y + 1) * cell);
          }
        }
      }
    }
  }
  cv::min(ink, 1.0, ink);
  // Inverts ink into paper brightness: 0 becomes 255, 1 becomes 0, and a quarter of cover gives
  // 191.
  ink.convertTo(tape.image, CV_8U, -255, 255);
  return tape;
}

// Takes the tape through the real print path and then works out where the stretch landed, by
// chaining the strip's place on the page, the render scale, the quarter turn and the crop. The PDF
// is written into `scratch` under a fixed name and removed after rendering, so two calls must not
// share that folder at the same time.
DrawnTape printed_tape(const PrintedStretch& stretch, double px_per_mm,
                       const std::filesystem::path& code_folder, const std::filesystem::path& scratch) {
  // The laid document through the stretch and three columns beyond it, on one roll page.
  constexpr std::int64_t BEYOND = 3;
  // For laid_first = 100, first = 104 and count = 10 this is 104 + 10 + 3 - 100 = 17 columns: 4
  // before the stretch, its 10, and 3 after.
  const std::int64_t length = stretch.first + stretch.count + BEYOND - stretch.laid_first;
  const DocumentLayout layout{length, COLUMN_CM * stretch.laid_first + stretch.label_lead_cm,
                              last_tick_by_quotient(length)};
  const CodeRows columns = code_rows_slice(stretch.book, stretch.laid_first, length);
  const DrawingSource drawings = testing_support::processed_drawings(code_folder);
  const double page_mm = std::ceil(COLUMN_PITCH_MM * static_cast<double>(length) + 120);
  const print::Paper paper = print::parse_paper("roll:60x" + std::to_string(static_cast<int>(page_mm)));
  std::filesystem::create_directories(scratch);
  const std::filesystem::path pdf = scratch / "printed_tape.pdf";
  print::write_tape_pdf({pdf, layout, columns, drawings, paper});
  const print::PrintPlan plan(layout, paper);
  // Only page 0 is rendered and only its first strip is used for the mapping, so a layout split
  // over pages would give a wrong matrix.
  if (plan.page_count() != 1) throw std::logic_error("the stretch does not fit one roll page");
  const print::Strip strip = plan.page(0).strips.front();

  std::unique_ptr<poppler::document> document(poppler::document::load_from_file(pdf.string()));
  std::unique_ptr<poppler::page> page(document ? document->create_page(0) : nullptr);
  if (!page) throw std::runtime_error("the print file cannot be read");
  poppler::page_renderer renderer;
  renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
  renderer.set_paper_color(0xffffffff);
  // 25.4 mm to the inch: 10 px/mm is rendered at 254 dpi.
  const double dpi = px_per_mm * 25.4;
  const poppler::image image = renderer.render_page(page.get(), dpi, dpi);
  // Wraps Poppler's buffer without copying, so `image` must outlive `argb`; the const_cast only
  // satisfies the constructor, as the pixels are just read. The row stride is passed because rows
  // may be padded.
  const cv::Mat argb(image.height(), image.width(), CV_8UC4, const_cast<char*>(image.const_data()),
                     static_cast<std::size_t>(image.bytes_per_row()));
  cv::Mat grey, turned;
  // 32-bit ARGB pixels lie in memory as B, G, R, A on a little-endian machine, hence the BGRA
  // conversion.
  cv::cvtColor(argb, grey, cv::COLOR_BGRA2GRAY);
  // On a roll the tape runs down the page, its top edge to the right: turned a quarter back, it runs along x.
  cv::rotate(grey, turned, cv::ROTATE_90_COUNTERCLOCKWISE);
  page.reset();
  document.reset();  // it holds the file open, which Windows will not remove
  std::filesystem::remove(pdf);

  // Tape (u from the stretch's first column, v) -> page mm -> page pixel -> turned pixel.
  const double along0 = COLUMN_PITCH_MM * static_cast<double>(stretch.first - stretch.laid_first);
  // The matrix columns are the strip's direction along the page, its direction across, and the
  // page position of the stretch's first column, which is the strip's origin moved on by along0.
  const cv::Matx33d tape_to_page(strip.along_axis.x, strip.across_axis.x,
                                 strip.origin.x + strip.along_axis.x * along0, strip.along_axis.y,
                                 strip.across_axis.y, strip.origin.y + strip.along_axis.y * along0, 0, 0, 1);
  const cv::Matx33d page_to_pixels(px_per_mm, 0, -0.5, 0, px_per_mm, -0.5, 0, 0, 1);
  // The same quarter turn as cv::rotate made: (x, y) goes to (y, cols - 1 - x). On a page 420
  // pixels wide, the top right pixel (419, 0) becomes (0, 0).
  const cv::Matx33d pixels_to_turned(0, 1, 0, -1, 0, grey.cols - 1, 0, 0, 1);
  const cv::Matx33d tape_to_turned = pixels_to_turned * page_to_pixels * tape_to_page;

  // The stretch, two millimetres of tape either side and the paper above and below the tape.
  const double length_mm = COLUMN_PITCH_MM * static_cast<double>(stretch.count);
  const cv::Point2d a = apply(tape_to_turned, {-2, -BORDER_TOP_MM - 3});
  const cv::Point2d b = apply(tape_to_turned, {length_mm + 2, INNER_HEIGHT_MM + BORDER_BOTTOM_MM + 3});
  // Taking minima and maxima makes the crop independent of which corner the turn put first; floor
  // and ceil widen it to whole pixels.
  const cv::Rect crop = cv::Rect(cv::Point(static_cast<int>(std::floor(std::min(a.x, b.x))),
                                           static_cast<int>(std::floor(std::min(a.y, b.y)))),
                                 cv::Point(static_cast<int>(std::ceil(std::max(a.x, b.x))),
                                           static_cast<int>(std::ceil(std::max(a.y, b.y))))) &
                        cv::Rect(0, 0, turned.cols, turned.rows);
  DrawnTape tape;
  // The clone gives the crop its own memory; a plain view would keep the whole rendered page
  // alive.
  tape.image = turned(crop).clone();
  tape.px_per_mm = px_per_mm;
  tape.columns = stretch.count;
  // The crop's corner becomes pixel (0, 0), so its offset is taken off after all the other steps.
  tape.tape_to_image = cv::Matx33d(1, 0, -crop.x, 0, 1, -crop.y, 0, 0, 1) * tape_to_turned;
  return tape;
}

// Overwrites part of one column in the drawing and leaves the matrix alone. The middle of the gap
// between the marker rows divides the top part from the bottom part; other parts apart from the
// scale run from 2 mm below the top border to 2 mm above the bottom one.
void tear(DrawnTape& tape, std::int64_t column, Tear how, std::uint64_t seed, TearPart part) {
  const double u = COLUMN_PITCH_MM * static_cast<double>(column);
  // Inside the frame's borders and clear of the neighbours' markers.
  double v0 = part == TearPart::bottom ? GRID_TOP_MM + CELL_MM + GAP_MM / 2 : 2;
  double v1 = part == TearPart::top ? GRID_TOP_MM + CELL_MM + GAP_MM / 2 : INNER_HEIGHT_MM - 2;
  if (part == TearPart::scale) {
    // Below the bottom markers down to the frame's bottom border.
    v0 = GRID_TOP_MM + 2 * CELL_MM + GAP_MM + 0.5;
    v1 = INNER_HEIGHT_MM;
  }
  // The scale is wiped over the full column width, while other damage stays 1 mm inside the column
  // on both sides.
  const double inset = part == TearPart::scale ? 0 : 1;
  const cv::Rect rect = pixels_of(tape, u + inset, v0, u + COLUMN_PITCH_MM - inset, v1);
  // A view, not a copy: writing to it changes the drawing, and also any cv::Mat that shares these
  // pixels because it was copied without clone.
  cv::Mat region = tape.image(rect);
  cv::RNG rng(seed);
  switch (how) {
    case Tear::white:
      region.setTo(255);
      break;
    case Tear::smudge: {
      cv::Mat blot(region.size(), CV_8U, cv::Scalar(0));
      cv::ellipse(blot, cv::Point(region.cols / 2, region.rows / 2),
                  cv::Size(region.cols / 2, region.rows / 2), rng.uniform(-20.0, 20.0), 0, 360,
                  cv::Scalar(255), cv::FILLED);
      const double soft = 1.5 * tape.px_per_mm;
      cv::GaussianBlur(blot, blot, cv::Size(), soft);
      // One grey for the whole blot, mixed in by the blurred mask: with dark = 100 and a = 0.4,
      // white 255 becomes 193 and black 0 becomes 40, so contrast fades towards the blot's middle.
      const double dark = rng.uniform(50.0, 110.0);
      for (int y = 0; y < region.rows; ++y) {
        for (int x = 0; x < region.cols; ++x) {
          const double a = blot.at<std::uint8_t>(y, x) / 255.0;
          auto& p = region.at<std::uint8_t>(y, x);
          // A blot hides what is under it, lighter at its rim.
          p = cv::saturate_cast<std::uint8_t>((1 - a) * p + a * dark);
        }
      }
      break;
    }
    case Tear::noise: {
      // Specks are about 0.8 mm wide, 6 pixels at 7 px/mm. The minimum of 1 matters at small
      // scales, where a step of 0 would keep the loops from ending.
      const int speck = std::max(1, static_cast<int>(std::lround(0.8 * tape.px_per_mm)));
      for (int y = 0; y < region.rows; y += speck) {
        for (int x = 0; x < region.cols; x += speck) {
          const cv::Rect dot = cv::Rect(x, y, speck, speck) & cv::Rect(0, 0, region.cols, region.rows);
          region(dot).setTo(rng.uniform(0, 256));
        }
      }
      break;
    }
  }
}

// Works on a float copy, so the scene stays untouched and nothing is rounded or clipped between
// steps. The order follows a camera: light falls on the scene, the lens blurs it, and noise comes
// after the blur, which would otherwise smooth it away.
cv::Mat develop(const cv::Mat& scene, const Camera& camera) {
  cv::Mat image;
  scene.convertTo(image, CV_32F);
  const cv::Size size = image.size();

  // One generator serves both effects in turn, so switching uneven light on also changes the noise
  // drawn from the same seed.
  cv::RNG rng(camera.seed);
  if (camera.uneven_light > 0) {
    const double direction = rng.uniform(0.0, 2 * CV_PI);
    const double dx = std::cos(direction), dy = std::sin(direction);
    // Scales the position along the light's direction to run from 0 to 1 over the frame. With dx =
    // -1, dy = 0 and a width of 100, reach is 100 and low is -100: x = 0 gives 1 and is darkest, x
    // = 99 gives 0.01.
    const double reach = std::abs(dx) * size.width + std::abs(dy) * size.height;
    const double low = std::min(0.0, dx * size.width) + std::min(0.0, dy * size.height);
    for (int y = 0; y < image.rows; ++y) {
      auto* row = image.ptr<float>(y);
      for (int x = 0; x < image.cols; ++x) {
        const double along = (dx * x + dy * y - low) / reach;
        row[x] = static_cast<float>(row[x] * (1 - camera.uneven_light * along));
      }
    }
  }
  if (camera.blur > 0) cv::GaussianBlur(image, image, cv::Size(), camera.blur);
  if (camera.noise > 0) {
    cv::Mat noise(image.size(), CV_32F);
    rng.fill(noise, cv::RNG::NORMAL, 0, camera.noise);
    image += noise;
  }
  cv::Mat developed;
  // The conversion saturates, so noise that pushes a value below 0 or above 255 is clipped, not
  // wrapped.
  image.convertTo(developed, CV_8U);
  if (camera.jpeg_quality > 0) {
    std::vector<std::uint8_t> bytes;
    // A real encode and decode leaves genuine JPEG artefacts in the pixels; quality 0 skips the
    // step.
    cv::imencode(".jpg", developed, bytes, {cv::IMWRITE_JPEG_QUALITY, camera.jpeg_quality});
    developed = cv::imdecode(bytes, cv::IMREAD_GRAYSCALE);
  }
  return developed;
}

// Moves the drawing's four corners to where the camera would see them, derives one perspective
// matrix from the four pairs, and uses it both to warp the picture and to carry the tape's
// coordinates along.
Photo photograph(const DrawnTape& tape, const Camera& camera) {
  const double w = tape.image.cols;
  const double h = tape.image.rows;
  // Outer edges of the corner pixels, clockwise from the top left; the keystone below relies on
  // this order.
  const std::array<cv::Point2d, 4> source = {
      cv::Point2d(-0.5, -0.5), {w - 0.5, -0.5}, {w - 0.5, h - 0.5}, {-0.5, h - 0.5}};
  // The strip around its middle, scaled, seen at a slant, turned.
  std::array<cv::Point2d, 4> quad;
  for (int k = 0; k < 4; ++k) quad[k] = (source[k] - cv::Point2d(w / 2, h / 2)) * camera.scale;
  // Shortening one edge makes it look farther away: the top edge when across, otherwise the right
  // end. A keystone of 0.18 leaves that edge 0.82 of its length.
  if (camera.keystone_across) {
    quad[0].x *= 1 - camera.keystone;
    quad[1].x *= 1 - camera.keystone;
  } else {
    quad[1].y *= 1 - camera.keystone;
    quad[2].y *= 1 - camera.keystone;
  }
  // As y points down, a positive angle turns the strip anticlockwise to the eye: at 90 degrees (1,
  // 0) becomes (0, -1).
  const double a = camera.degrees * CV_PI / 180;
  for (cv::Point2d& p : quad)
    p = {p.x * std::cos(a) + p.y * std::sin(a), -p.x * std::sin(a) + p.y * std::cos(a)};
  cv::Point2d low = quad[0], high = quad[0];
  for (const cv::Point2d& p : quad) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y)};
  }
  const cv::Rect2d bounds(low, high);
  cv::Size size = camera.size;
  double fit = 1;
  // Without a given size the frame grows to fit the strip: bounds of 1000 x 200 get a 40 pixel
  // margin and a frame of 1080 x 280. With a given size the strip is shrunk to at most 95% of it
  // and never enlarged: 5000 pixels across a 4000 pixel frame gives a fit of 0.76.
  if (size.empty()) {
    const double margin = std::max(20.0, 0.04 * std::max(bounds.width, bounds.height));
    size = cv::Size(static_cast<int>(std::ceil(bounds.width + 2 * margin)),
                    static_cast<int>(std::ceil(bounds.height + 2 * margin)));
  } else {
    fit = std::min({1.0, 0.95 * size.width / bounds.width, 0.95 * size.height / bounds.height});
  }
  const cv::Point2d middle = (bounds.tl() + bounds.br()) / 2;
  std::vector<cv::Point2f> from, to;
  for (int k = 0; k < 4; ++k) {
    from.emplace_back(source[k]);
    to.emplace_back((quad[k] - middle) * fit + cv::Point2d(size.width / 2.0 - 0.5, size.height / 2.0 - 0.5));
  }
  const cv::Matx33d warp(cv::getPerspectiveTransform(from, to));

  // Linear interpolation reads only neighbouring pixels, so a strong reduction would skip fine
  // detail without the blur below; at a shrink of 0.5 its sigma is 0.8 pixels.
  const double shrink = camera.scale * fit;
  cv::Mat drawing = tape.image;
  if (shrink < 0.7) {
    // Against aliasing when the drawing is reduced: what a lens does anyway. Into a copy of its own: the
    // drawing is the caller's, and may be photographed again.
    drawing = cv::Mat();
    cv::GaussianBlur(tape.image, drawing, cv::Size(), 0.4 / shrink);
  }
  Photo photo;
  // Applied right to left: tape millimetres to drawing pixels, then drawing pixels to photo
  // pixels.
  photo.tape_to_image = warp * tape.tape_to_image;
  cv::Mat image;
  // warpPerspective takes the forward matrix and inverts it itself; frame pixels that fall outside
  // the drawing get the table's grey.
  cv::warpPerspective(drawing, image, warp, size, cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                      cv::Scalar(TABLE_GREY));
  photo.image = develop(image, camera);
  return photo;
}

// Fields without a parameter here, such as scale and size, keep Camera's defaults.
Camera camera(double degrees, double keystone, bool across, double blur, double noise, double uneven_light,
              int jpeg_quality, std::uint64_t seed) {
  Camera made;
  made.degrees = degrees;
  made.keystone = keystone;
  made.keystone_across = across;
  made.blur = blur;
  made.noise = noise;
  made.uneven_light = uneven_light;
  made.jpeg_quality = jpeg_quality;
  made.seed = seed;
  return made;
}

}  // namespace tape::test_photos
