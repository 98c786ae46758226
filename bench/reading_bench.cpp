// reading_bench: how long locating a photo takes, from the file's bytes to the place (decode, read, locate).
//
//   reading_bench make DIR                     writes the benchmark's photos into DIR (JPEG, quality 85): new
//                                              tape printed through our own print file with the build's code
//                                              pages (its scale labels too), photographed
//   reading_bench files DIR                    writes the table of photo files (every format, the hostile
//                                              ones) into DIR, and the largest photos of each format that
//                                              are read rather than refused; prints their names
//   reading_bench locate PHOTO [--runs N] [--threads T]
//                                              decodes, reads and locates PHOTO N times (default 5) with T
//                                              OpenCV threads (default 1: one core); prints one line: the
//                                              median and the slowest time in ms, the median run's stages
//                                              (decode, detect, read, locate) in ms, of the read the scale
//                                              labels' OCR in ms, the columns read, the confident labels
//                                              and the photo's size
//
// bench/run runs `locate` under /usr/bin/time for each photo, so that its peak memory is the process's.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "code_folder.h"
#include "digit_reader.h"
#include "floor_photos.h"
#include "marker_detection.h"
#include "new_tape_family.h"
#include "old_tape_family.h"
#include "photo_file.h"
#include "photo_files.h"
#include "photo_reading.h"
#include "scale_labels.h"
#include "tape_arithmetic.h"
#include "tape_location.h"
#include "tape_photos.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Shot {
  std::string name;
  cv::Size size;
  std::int64_t columns;  // how many columns fill the photo's width
};

// A 2 MP and a 12 MP photo each of a close view (12 columns across) and a far one (40 columns: markers of 27
// pixels at 2 MP, where detection must go to the full image); and 80 columns at 12 MP, 1.6 m of tape with
// markers of 33 pixels, where it must too.
const std::vector<Shot> SHOTS = {
    {"2mp_12_columns", {1632, 1224}, 12},  {"2mp_40_columns", {1632, 1224}, 40},
    {"12mp_12_columns", {4000, 3000}, 12}, {"12mp_40_columns", {4000, 3000}, 40},
    {"12mp_80_columns", {4000, 3000}, 80},
};

int make(const fs::path& folder) {
  fs::create_directories(folder);
  for (const Shot& shot : SHOTS) {
    // New tape at 2000 m as printed (labels and all), three columns torn in the middle, seen at a slant.
    const std::int64_t first = 100000;
    const double px_per_mm = 0.9 * shot.size.width / (20.0 * static_cast<double>(shot.columns) + 24);
    const tape::testing_support::TempFolder scratch("reading_bench");
    tape::test_photos::DrawnTape tape =
        tape::test_photos::printed_tape({700, first - 10, first, shot.columns, 0}, px_per_mm,
                                        fs::path(TAPE_BIN_DIR) / "code_ims", scratch.path());
    const std::int64_t middle = shot.columns / 2;
    for (std::int64_t c = middle - 1; c <= middle + 1; ++c) {
      tape::test_photos::tear(tape, c, tape::test_photos::Tear::smudge, static_cast<std::uint64_t>(c));
    }
    tape::test_photos::Camera camera;
    camera.degrees = 8;
    camera.keystone = 0.2;
    camera.blur = 1;
    camera.noise = 3;
    camera.uneven_light = 0.3;
    camera.size = shot.size;
    const tape::test_photos::Photo photo = tape::test_photos::photograph(tape, camera);
    cv::imwrite((folder / (shot.name + ".jpg")).string(), photo.image, {cv::IMWRITE_JPEG_QUALITY, 85});
  }
  // Tape as it lies on site, at 12 MP through a phone's lens: 60 columns laid round a curve of 10 m (k1
  // -0.10).
  struct Laid {
    std::string name;
    std::int64_t columns;
    double px_per_mm;
    tape::test_photos::Lay lay;
    tape::test_photos::PhoneCamera camera;
  };
  tape::test_photos::PhoneCamera curve_camera;
  curve_camera.k1 = -0.10;
  curve_camera.tilt_degrees = 20;
  curve_camera.facing_degrees = 80;
  tape::test_photos::Lay round;
  round.curve_radius_mm = 10000;
  for (Laid laid : {Laid{"12mp_60_columns_curve_lens", 60, 5, round, curve_camera}}) {
    const std::int64_t first = 100000;
    const tape::testing_support::TempFolder scratch("reading_bench");
    tape::test_photos::DrawnTape tape =
        tape::test_photos::printed_tape({700, first - 10, first, laid.columns, 0}, laid.px_per_mm,
                                        fs::path(TAPE_BIN_DIR) / "code_ims", scratch.path());
    for (std::int64_t c = 8; c <= 10; ++c) {
      tape::test_photos::tear(tape, c, tape::test_photos::Tear::smudge, static_cast<std::uint64_t>(c));
    }
    laid.camera.blur = 1;
    laid.camera.noise = 3;
    laid.camera.uneven_light = 0.3;
    const tape::test_photos::FloorPhoto photo =
        tape::test_photos::photograph_laid(tape, laid.lay, laid.camera);
    cv::imwrite((folder / (laid.name + ".jpg")).string(), photo.image, {cv::IMWRITE_JPEG_QUALITY, 85});
  }
  return 0;
}

// The table of the decoding tests, and beside it the largest photo of each format that is read: a 200 MP
// phone photo as JPEG, baseline and progressive (the decoder holds all of a progressive one's coefficients),
// a white PNG of 225 MP, and a HEIC of 49 MP, near its limit of 50 MP.
int files(const fs::path& folder) {
  fs::create_directories(folder);
  for (const tape::test_photos::PhotoFile& file : tape::test_photos::make_photo_files(folder)) {
    std::cout << file.name << '\n';
  }
  const cv::Mat phone = tape::test_photos::corner_pattern(16320, 12240);
  const std::pair<std::string, std::string> largest[] = {
      {"largest_16320x12240.jpg", tape::test_photos::jpeg_bytes(phone)},
      {"largest_progressive_11000x11000.jpg",
       tape::test_photos::jpeg_bytes(tape::test_photos::corner_pattern(11000, 11000), true)},
      {"largest_15000x15000.png", tape::test_photos::white_png_bytes(15000, 15000)},
      {"largest_7000x7000.heic",
       tape::test_photos::heic_bytes(tape::test_photos::corner_pattern(7000, 7000))},
  };
  for (const auto& [name, bytes] : largest) {
    tape::test_photos::write_bytes(folder / name, bytes);
    std::cout << name << '\n';
  }
  return 0;
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int locate(const fs::path& photo, int runs, int threads) {
  cv::setNumThreads(threads);
  struct Run {
    double total, decode, detect, read, locate, labels;
    std::size_t columns, confident_labels;
    cv::Size size;
  };
  std::vector<Run> done;
  for (int r = 0; r < runs; ++r) {
    Run run{};
    const auto start = Clock::now();
    const cv::Mat image = tape::reading::decode_photo(photo);
    run.decode = ms_since(start);
    run.size = image.size();
    auto stage = Clock::now();
    const auto markers = tape::reading::detect_markers_any_scale(image);
    run.detect = ms_since(stage);
    stage = Clock::now();
    // The columns, the markers a first look missed and the scale labels' OCR, as a repair reads them.
    const tape::reading::PhotoRead read = tape::reading::read_photo(image, markers);
    run.read = ms_since(stage);
    stage = Clock::now();
    const std::vector<tape::reading::ScaleLabel> labels = tape::reading::scale_labels(read);
    const tape::reading::TapePlace place =
        tape::reading::locate(tape::reading::column_codes(read), labels,
                              tape::TapeHint::any({tape::new_tape::family(), tape::old_tape::family()}));
    run.locate = ms_since(stage);
    run.total = ms_since(start);
    run.columns = read.columns.size();
    run.confident_labels = labels.size();
    // The OCR step on its own, outside the total: the labels read again from the same photo.
    stage = Clock::now();
    (void)tape::reading::read_labels(image, read, tape::reading::process_digit_reader());
    run.labels = ms_since(stage);
    if (place.first_column < 100000 || place.last_column >= 100000 + 150) {
      std::cerr << "reading_bench: placed at column " << place.first_column << '\n';
      return 1;
    }
    done.push_back(run);
  }
  std::sort(done.begin(), done.end(), [](const Run& a, const Run& b) { return a.total < b.total; });
  const Run& median = done[done.size() / 2];
  std::cout << median.total << ' ' << done.back().total << ' ' << median.decode << ' ' << median.detect << ' '
            << median.read << ' ' << median.locate << ' ' << median.labels << ' ' << median.columns << ' '
            << median.confident_labels << ' ' << median.size.width << 'x' << median.size.height << '\n';
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 2 && args[0] == "make") return make(args[1]);
    if (args.size() == 2 && args[0] == "files") return files(args[1]);
    if (args.size() >= 2 && args[0] == "locate") {
      int runs = 5, threads = 1;
      for (std::size_t i = 2; i + 1 < args.size(); i += 2) {
        if (args[i] == "--runs") runs = std::stoi(args[i + 1]);
        if (args[i] == "--threads") threads = std::stoi(args[i + 1]);
      }
      return locate(args[1], std::max(runs, 1), threads);
    }
  } catch (const std::exception& e) {
    std::cerr << "reading_bench: " << e.what() << '\n';
    return 1;
  }
  std::cerr
      << "usage: reading_bench make DIR | reading_bench files DIR | reading_bench locate PHOTO [--runs N] "
         "[--threads T]\n";
  return 2;
}
