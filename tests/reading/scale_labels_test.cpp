// The scale labels as a second witness: photos of stretches printed through our own print files (their labels
// in the print font) read back, every label read surely standing at its tick's centimetre; labels torn, cut
// off or too small never read surely; and the digit reader without its model saying so, never a word on
// standard error.

#include "scale_labels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "code_folder.h"
#include "new_tape_family.h"
#include "old_tape_family.h"
#include "photo_reading.h"
#include "reading_text.h"
#include "tape_location.h"
#include "tape_photos.h"

namespace tape::reading {
namespace {

namespace fs = std::filesystem;
using test_photos::camera;

const fs::path BUILD_PAGES = fs::path(TAPE_BIN_DIR) / "code_ims";

struct Shot {
  test_photos::Photo photo;
  PhotoRead read;
};

Shot shoot(const test_photos::PrintedStretch& stretch, double px_per_mm, const test_photos::Camera& camera,
           const std::vector<std::int64_t>& torn_scale = {}) {
  const testing_support::TempFolder scratch("scale_labels");
  test_photos::DrawnTape tape = test_photos::printed_tape(stretch, px_per_mm, BUILD_PAGES, scratch.path());
  for (const std::int64_t column : torn_scale) {
    test_photos::tear(tape, column, test_photos::Tear::smudge, 5, test_photos::TearPart::scale);
  }
  Shot shot;
  shot.photo = test_photos::photograph(tape, camera);
  shot.read = read_markers(detect_markers_any_scale(shot.photo.image));
  return shot;
}

TEST(ScaleLabels, PrintedLabelsAreReadAtTheirTicks) {
  struct Case {
    std::string name;
    test_photos::PrintedStretch stretch;
    double px_per_mm;
    test_photos::Camera camera;
    std::vector<std::int64_t> torn_scale;  // columns of the stretch whose scale is smudged
    std::size_t at_least;                  // labels read surely
    std::vector<std::int64_t> unsure;      // ticks (mm from the stretch's start) whose label must not be
  };
  const std::vector<Case> cases = {
      {"new tape at 4700 m, six digits, turned 30 degrees, keystone 20 %",
       {700, 235000, 235002, 10},
       7,
       camera(30, 0.2, false, 0.8, 3, 0.2, 80, 1),
       {},
       3,
       {}},
      {"old tape of book 78 at 53.82 m, upside down, the slant across",
       {78, 2690, 2691, 8},
       6,
       camera(185, 0.25, true, 0.7, 3, 0.3, 70, 2),
       {},
       2,
       {}},
      {"a start typed a centimetre past its column edge",
       {83, 2880, 2881, 8, 1},
       8,
       camera(-60, 0.1, false, 0.5, 2, 0, 85, 3),
       {},
       2,
       {}},
      {"blurred, noisy, unevenly lit, JPEG 60",
       {46, 300, 302, 10},
       9,
       camera(10, 0.15, false, 1.3, 6, 0.4, 60, 4),
       {},
       3,
       {}},
      // The label of the tick 80 mm from the start (column 4's) smudged; the one at 230 mm runs off the
      // stretch's end.
      {"a label smudged, one cut off by the photo's edge",
       {78, 2690, 2691, 12},
       8,
       camera(5, 0.1, false, 0.6, 2, 0, 85, 5),
       {4},
       2,
       {80, 230}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Shot shot = shoot(c.stretch, c.px_per_mm, c.camera, c.torn_scale);
    ASSERT_EQ(shot.read.columns.front().codes.offset, 0);
    // The photo's first column read is the stretch's first.
    const LabelReading reading = read_labels(shot.photo.image, shot.read, process_digit_reader());
    std::size_t sure = 0;
    for (const LabelRead& label : reading.labels) {
      SCOPED_TRACE("tick " + std::to_string(label.tick_mm) + " mm, read '" + label.text + "'");
      EXPECT_EQ(label.tick_mm % 10, 0);
      if (!label.confident) continue;
      ++sure;
      EXPECT_EQ(label.value_cm, COLUMN_CM * c.stretch.first + label.tick_mm / 10 + c.stretch.label_lead_cm);
      EXPECT_GE(label.confidence, MIN_LABEL_CONFIDENCE);
      EXPECT_EQ(std::count(c.unsure.begin(), c.unsure.end(), label.tick_mm), 0);
    }
    EXPECT_GE(sure, c.at_least);
    EXPECT_EQ(reading.note, sure == 0 ? no_label_read_text() : "");
  }
}

// The band is rectified by the strip's mapping whatever the photo's turn: turned any way, labels read as
// upright ones do, and those that witness stand at their ticks' centimetres.
TEST(ScaleLabels, LabelsReadAlikeAtAnyTurn) {
  const test_photos::PrintedStretch stretch{700, 78000, 78002, 10};
  for (const double degrees : {0.0, 45.0, 90.0, 135.0, 160.0, 200.0, 270.0, 315.0}) {
    SCOPED_TRACE(testing::Message() << "turned " << degrees << " degrees");
    Shot shot = shoot(stretch, 6, camera(degrees, 0.15, false, 1, 3, 0.2, 70, 9));
    shot.read.labels = read_labels(shot.photo.image, shot.read, process_digit_reader()).labels;
    const TapePlace place = locate(column_codes(shot.read), scale_labels(shot.read),
                                   TapeHint::any({new_tape::family(), old_tape::family()}));
    EXPECT_EQ(place.first_column, stretch.first);
    EXPECT_GE(place.labels.size(), 2u);
    for (const ScaleLabel& label : place.labels) {
      EXPECT_EQ(label.value_cm, COLUMN_CM * stretch.first + label.tick_mm / 10) << "tick " << label.tick_mm;
    }
  }
}

TEST(ScaleLabels, LabelsTooSmallOrWithoutTheModelAreNotReadAndTheReasonIsSaid) {
  test_photos::Camera far = camera(3, 0, false, 0.5, 1, 0, 0, 6);
  far.scale = 0.4;
  const Shot small = shoot({78, 2690, 2691, 8}, 6, far);
  const LabelReading too_small = read_labels(small.photo.image, small.read, process_digit_reader());
  EXPECT_TRUE(too_small.labels.empty());
  EXPECT_EQ(too_small.note.rfind("照片中的刻度数字太小（每毫米 2.", 0), 0u) << too_small.note;

  const Shot near = shoot({78, 2690, 2691, 8}, 8, camera(3, 0, false, 0.5, 1, 0, 0, 7));
  const testing_support::TempFolder folder("digit_model");
  const fs::path broken = folder.path() / "broken";
  fs::create_directories(broken);
  std::ofstream(broken / DIGIT_MODEL_FILE) << "not a model";
  struct Case {
    std::string name;
    std::vector<fs::path> folders;
    std::string note;
  };
  for (const Case& c :
       {Case{"no model anywhere", {folder.path() / "none", folder.path()}, no_digit_model_text()},
        Case{"a broken model", {broken}, digit_model_broken_text()}}) {
    SCOPED_TRACE(c.name);
    DigitReader reader(c.folders);
    testing::internal::CaptureStderr();
    const LabelReading reading = read_labels(near.photo.image, near.read, reader);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(reading.labels.empty());
    EXPECT_EQ(reading.note, c.note);
    EXPECT_EQ(reader.unavailable(), c.note);
  }
  // The first folder that holds the model is used; the engine says nothing on standard error as it loads
  // and reads.
  DigitReader reader({folder.path() / "none", default_model_folders().back()});
  testing::internal::CaptureStderr();
  const LabelReading reading = read_labels(near.photo.image, near.read, reader);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(reading.labels.empty());
}

// TESSDATA_PREFIX set to `value` (removed when empty) while it lives; then as it was.
class TessdataPrefix {
 public:
  explicit TessdataPrefix(const fs::path& value) {
#ifdef _WIN32
    if (const wchar_t* before = _wgetenv(L"TESSDATA_PREFIX")) before_ = before;
    set(value.wstring());
#else
    if (const char* before = std::getenv("TESSDATA_PREFIX")) before_ = before;
    set(value.string());
#endif
  }
  ~TessdataPrefix() { set(before_); }
  TessdataPrefix(const TessdataPrefix&) = delete;
  TessdataPrefix& operator=(const TessdataPrefix&) = delete;

 private:
#ifdef _WIN32
  static void set(const std::wstring& value) { EXPECT_EQ(_wputenv_s(L"TESSDATA_PREFIX", value.c_str()), 0); }
  std::wstring before_;
#else
  static void set(const std::string& value) {
    EXPECT_EQ(value.empty() ? unsetenv("TESSDATA_PREFIX") : setenv("TESSDATA_PREFIX", value.c_str(), 1), 0);
  }
  std::string before_;
#endif
};

TEST(DigitReader, LooksBesideTheProgramThenWhereTheEnvironmentSaysThenInTheSystem) {
#ifdef _WIN32
  const fs::path chosen = L"C:\\模型";
  const std::vector<fs::path> system;  // the model comes with the program
#else
  const fs::path chosen = "/opt/模型";
  const std::vector<fs::path> system{"/usr/share/tesseract-ocr/5/tessdata"};
#endif
  {
    const TessdataPrefix prefix(chosen);
    const std::vector<fs::path> folders = default_model_folders();
    ASSERT_EQ(folders.size(), 2 + system.size());
    EXPECT_EQ(folders[0].filename(), "tessdata");
    EXPECT_EQ(folders[1], chosen);
    EXPECT_TRUE(std::equal(system.begin(), system.end(), folders.begin() + 2));
  }
  const TessdataPrefix none("");
  EXPECT_EQ(default_model_folders().size(), 1 + system.size());
}

}  // namespace
}  // namespace tape::reading
