/*
 * Makes Simplified Chinese the default locale, then tries each file name in each folder, four
 * loads at most, and installs the first that succeeds.
 */
#include "qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include "file_system.h"
#include "widgets.h"

namespace tape {

QTranslator* load_qt_translations(QCoreApplication& app, const std::filesystem::path& app_dir) {
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China));
  QStringList folders;
  if (!app_dir.empty()) folders << qt_text(path_text(app_dir / TRANSLATIONS_FOLDER_NAME));
  folders << QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  auto* translator = new QTranslator(&app);
  for (const QString& folder : folders) {
    for (const char* file : {"qt_zh_CN", "qtbase_zh_CN"}) {
      if (translator->load(QString::fromLatin1(file), folder)) {
        QCoreApplication::installTranslator(translator);
        return translator;
      }
    }
  }
  // Without this the unused translator would stay with the app, its parent, until the app is
  // destroyed.
  delete translator;
  return nullptr;
}

}  // namespace tape
