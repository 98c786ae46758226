// Writes the picture of the repair page that the README shows: the new-tape window's real page, on the
// offscreen platform, after reading a photo of a torn stretch drawn as the tests draw theirs.
//   repair_page_screenshot docs/repair_page.png
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QSettings>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>

#include "../support/code_folder.h"
#include "app_folders.h"
#include "new_tape_window.h"
#include "photo_repair_page.h"
#include "tape_arithmetic.h"
#include "tape_photos.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: repair_page_screenshot OUT.png\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  using namespace tape;
  const testing_support::TempFolder folder("repair_page_screenshot");
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                     QString::fromStdString(folder.path().string()));
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     QString::fromStdString(folder.path().string()));

  // Columns 2000.08-2000.36 m of a new tape, two of them smudged, photographed at a slant.
  test_photos::DrawnTape tape = test_photos::draw_tape(code_rows_slice(700, 100004, 14), 7);
  for (const int column : {5, 6}) test_photos::tear(tape, column, test_photos::Tear::smudge, 5);
  test_photos::Camera camera;
  camera.degrees = -8;
  camera.keystone = 0.18;
  camera.uneven_light = 0.2;
  camera.jpeg_quality = 85;
  const std::filesystem::path photo = folder.path() / "damage.jpg";
  cv::imwrite(photo.string(), test_photos::photograph(tape, camera).image);

  new_tape::NewTapeWindow window(folders_beside(folder.path()));
  window.show();
  window.on_repair();
  PhotoRepairPage* page = window.repair_page();
  page->load_photos({photo});
  if (!QTest::qWaitFor([page] { return page->survey().has_value(); }, 60000)) {
    std::fprintf(stderr, "the photo was not placed\n");
    return 1;
  }
  QApplication::processEvents();
  if (!page->grab().toImage().save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
