/*
 * Draws a stretch of tape from column 100000 of book 700, smudges a run of its columns and
 * simulates a photo of it with the lay and camera given as arguments. The picture is saved, then
 * read and located from memory, so the saved file's format cannot affect the result. Because the
 * true geometry is known, the program can print how far the outlines it read lie from it; a
 * refusal is printed instead.
 */
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <opencv2/imgcodecs.hpp>
#include "floor_photos.h"
#include "photo_reading.h"
#include "tape_location.h"
#include "tape_arithmetic.h"
#include "new_tape_family.h"
#include "old_tape_family.h"
using namespace tape;
int main(int argc, char** argv) {
  // args: columns k1 curve bend hump tilt facing height px_per_mm torn_at torn out
  int columns = atoi(argv[1]);
  test_photos::Lay lay; lay.curve_radius_mm = atof(argv[3]); lay.bend_radius_mm = atof(argv[4]); lay.hump_height_mm = atof(argv[5]);
  // BIG counts as set whatever its value, even "0".
  test_photos::PhoneCamera cam; if (getenv("BIG")) { cam.size = {8000, 6000}; cam.focal_px = 5800; } cam.k1 = atof(argv[2]); cam.tilt_degrees = atof(argv[6]); cam.facing_degrees = atof(argv[7]); cam.height_mm = atof(argv[8]);
  cam.aim_across_mm = argc > 13 ? atof(argv[13]) : 0; cam.roll_degrees = argc > 14 ? atof(argv[14]) : 0;
  cam.blur = 0.8; cam.noise = 3; cam.jpeg_quality = 85; cam.uneven_light = 0.2;
  auto drawn = test_photos::draw_tape(code_rows_slice(700, 100000, columns), atof(argv[9]));
  int torn_at = atoi(argv[10]), torn = atoi(argv[11]);
  // Counted from the drawn start: torn_at 5 with torn 2 smudges columns 5 and 6.
  for (int c = torn_at; c < torn_at + torn; ++c) test_photos::tear(drawn, c, test_photos::Tear::smudge, c);
  auto t0 = std::chrono::steady_clock::now();
  auto photo = test_photos::photograph_laid(drawn, lay, cam);
  auto t1 = std::chrono::steady_clock::now();
  cv::imwrite(argv[12], photo.image);
  std::printf("made in %.2f s; px/mm at start %.2f middle %.2f end %.2f\n", std::chrono::duration<double>(t1-t0).count(), photo.px_per_mm(10, 20), photo.px_per_mm(columns*10, 20), photo.px_per_mm(columns*20-10, 20));
  try {
    auto t2 = std::chrono::steady_clock::now();
    auto read = reading::read_photo(photo.image);
    auto place = reading::locate(reading::column_codes(read), reading::scale_labels(read), TapeHint::any({new_tape::family(), old_tape::family()}));
    auto t3 = std::chrono::steady_clock::now();
    // Printed relative to the drawn start, so 16 columns located end to end give first 0, last 15.
    std::printf("read %.2f s: first %ld last %ld unread", std::chrono::duration<double>(t3-t2).count(), (long)place.first_column - 100000, (long)place.last_column - 100000);
    for (auto c : place.unread_columns) std::printf(" %ld", (long)c - 100000);
    double worst = 0;
    for (std::int64_t off = 0; off <= read.columns.back().codes.offset; ++off) {
      auto o = reading::column_outline(read, off);
      // Built on the located column, so a wrong location also shows up as a large error.
      double u0 = 20.0 * (place.first_column - 100000 + off);
      double ex[4][2] = {{u0, 2.5}, {u0 + 20, 2.5}, {u0 + 20, 42.5}, {u0, 42.5}};
      for (int k = 0; k < 4; ++k) { auto p = photo.tape_point(ex[k][0], ex[k][1]); double s = photo.px_per_mm(ex[k][0], ex[k][1]);
        // Dividing by the local scale turns pixels into millimetres: 12 px off at 8 px/mm is 1.5
        // mm.
        worst = std::max(worst, std::hypot(p->x - o[k].x, p->y - o[k].y) / s); }
    }
    std::printf("\nworst outline %.2f mm\n", worst);
  } catch (const std::exception& e) { std::printf("refused: %s\n", e.what()); }
}
