// Test support: photos of code tapes made at a known geometry. A stretch of tape is drawn as printed (each
// pixel the exact share of black it covers), some of its columns torn, and the strip photographed: turned,
// seen at a slant (keystone), blurred, unevenly lit, noisy, saved as JPEG. Everything random comes from a
// seed, so the same arguments give the same pixels. The mapping from tape millimetres to the photo's pixels
// comes with each photo, to check what a reader fits. Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <opencv2/core.hpp>
#include <vector>

#include "tape_arithmetic.h"

namespace tape::test_photos {

// A stretch of tape drawn flat: 8-bit grey, white paper with the frame's top and bottom borders, the markers
// and the ticks, a margin of paper around it.
struct DrawnTape {
  cv::Mat image;
  double px_per_mm = 0;
  std::int64_t columns = 0;
  // Tape millimetres to the drawing's pixels (a pixel's centre at whole numbers): u along the tape from the
  // start of the stretch's first column, v across from the frame's inner top edge.
  cv::Matx33d tape_to_image;
};

// The columns of `rows` (row1[c] on top, row2[c] below in column c) at px_per_mm (150 dpi is 5.9, 300 dpi
// 11.8). Codes must lie in 0..999 (DICT_6X6_1000).
[[nodiscard]] DrawnTape draw_tape(const CodeRows& rows, double px_per_mm);

// A stretch of a laid tape as our own print file prints it: the laid tape's document from `laid_first`
// (labelled from that column's edge, as a tape typed from there is, or `label_lead_cm` more, as a start typed
// between column edges labels its tape) through the stretch and a few columns beyond, printed on a roll
// through the PDF writer with the code pages in `code_folder`, rasterised by poppler at px_per_mm, and cut to
// columns [first, first + count) and a little of the tape on either side. Its tape_to_image takes u from the
// start of column `first`. `scratch` holds the print file meanwhile. REQUIRES: laid_first <= first; the
// book's pages in code_folder.
struct PrintedStretch {
  std::int32_t book = 0;
  std::int64_t laid_first = 0;
  std::int64_t first = 0;
  std::int64_t count = 0;
  std::int64_t label_lead_cm = 0;
};
[[nodiscard]] DrawnTape printed_tape(const PrintedStretch& stretch, double px_per_mm,
                                     const std::filesystem::path& code_folder,
                                     const std::filesystem::path& scratch);

enum class Tear {
  white,   // the column painted over white: torn off, or washed out
  smudge,  // a dark blot across it
  noise,   // speckled with dirt
};

enum class TearPart {
  column,  // the column's two markers
  top,     // its top marker
  bottom,  // its bottom marker
  scale,   // the scale under it: its tick and its part of a label
};

// Paints over column `column` of the stretch (0 its first), or a part of it.
void tear(DrawnTape& tape, std::int64_t column, Tear how, std::uint64_t seed,
          TearPart part = TearPart::column);

struct Camera {
  double degrees = 0;   // the strip turned (counter-clockwise in the photo); 180 is upside down
  double keystone = 0;  // one end of the strip this share shorter than the other, as a camera held at a slant
  bool keystone_across = false;  // the slant across the strip (its top edge shorter) rather than along it
  double scale = 1;              // photo pixels per drawing pixel at the strip's middle
  double blur = 0;               // Gaussian blur, sigma in photo pixels
  double noise = 0;              // Gaussian noise, sigma in grey levels
  double uneven_light = 0;       // how much darker the dimmest corner is than the brightest, 0..1
  int jpeg_quality = 0;          // saved and decoded as JPEG of this quality; 0 leaves it
  std::uint64_t seed = 1;
  // The photo's size; empty: the strip's outline and a margin. The strip is fitted into it, shrunk if
  // needed, centred.
  cv::Size size;
};

// A camera at the strip's own scale: turned, at a slant (along the strip, or across it), blurred, noisy,
// unevenly lit, saved as JPEG (0: not), from a seed.
[[nodiscard]] Camera camera(double degrees, double keystone, bool across, double blur, double noise,
                            double uneven_light, int jpeg_quality, std::uint64_t seed);

struct Photo {
  cv::Mat image;              // 8-bit grey
  cv::Matx33d tape_to_image;  // tape millimetres (as DrawnTape's) to the photo's pixels
};

// The strip photographed on a grey table.
[[nodiscard]] Photo photograph(const DrawnTape& tape, const Camera& camera);

// What the camera makes of the light `scene` (grey levels, any depth) falling on its sensor: unevenly lit,
// blurred, noisy, 8-bit, saved as JPEG, as `camera` says; its turn, slant and scale are not used.
[[nodiscard]] cv::Mat develop(const cv::Mat& scene, const Camera& camera);

}  // namespace tape::test_photos
