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
  // Qt's own dialogs, which a test can find and answer; Windows' native ones would wait for a user.
  QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  QApplication app(argc, argv);
  tape::load_qt_translations(app, {});
  const tape::testing_support::TempFolder settings("gui_test_settings");
  // Windows' native settings are the registry, which setPath cannot move: files there too.
  QSettings::setDefaultFormat(QSettings::IniFormat);
  for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
    QSettings::setPath(format, QSettings::UserScope, QString::fromStdString(settings.path().string()));
  }
  return RUN_ALL_TESTS();
}
