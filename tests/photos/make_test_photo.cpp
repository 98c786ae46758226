// Writes a photo of damaged tape as the tests draw theirs, for checks that run the programs themselves (the
// Windows release under Wine): columns 2000.08-2000.36 m of a new tape, two of them smudged, at a slant.
//   make_test_photo OUT.jpg
#include <cstdio>
#include <opencv2/imgcodecs.hpp>

#include "tape_arithmetic.h"
#include "tape_photos.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_test_photo OUT.jpg\n");
    return 2;
  }
  using namespace tape;
  test_photos::DrawnTape tape = test_photos::draw_tape(code_rows_slice(700, 100004, 14), 7);
  for (const int column : {5, 6}) test_photos::tear(tape, column, test_photos::Tear::smudge, 5);
  test_photos::Camera camera;
  camera.degrees = -8;
  camera.keystone = 0.18;
  camera.uneven_light = 0.2;
  camera.jpeg_quality = 85;
  if (!cv::imwrite(argv[1], test_photos::photograph(tape, camera).image)) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
