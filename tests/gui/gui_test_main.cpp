// main() of the GUI tests: GoogleTest inside one QApplication, on the offscreen platform unless told
// otherwise (test discovery runs the binaries without the test environment), with Qt's own words in Chinese
// as the programs have them. The windows' settings go to a folder of the test run's own, never to the user's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QtGlobal>

#include "../support/code_folder.h"
#include "qt_translations.h"

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  tape::load_qt_translations(app, {});
  const tape::testing_support::TempFolder settings("gui_test_settings");
  for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
    QSettings::setPath(format, QSettings::UserScope, QString::fromStdString(settings.path().string()));
  }
  return RUN_ALL_TESTS();
}
