// Qt's own words in Chinese: the buttons of every message box ("确定"), the file dialog ("查找范围", "打开",
// "取消"), the context menus of the entries. Every text of the two programs is Simplified Chinese, so Qt's
// Simplified Chinese translation is loaded whatever the system's locale: an English or German system shows
// no foreign button among Chinese texts, and a Chinese one shows Qt's words as it shows ours. UI thread only.
#pragma once

#include <filesystem>

class QCoreApplication;
class QTranslator;

namespace tape {

// The folder beside the program that the Windows release ships Qt's translations in (windeployqt's own).
inline constexpr char TRANSLATIONS_FOLDER_NAME[] = "translations";

// Loads Qt's Simplified Chinese translation into `app` (the translator is the app's child), looking first in
// `app_dir`/translations (skipped when app_dir is empty) and then in Qt's own translations folder, for
// qt_zh_CN.qm (windeployqt's file, or the catalogue that names Qt's modules) and then qtbase_zh_CN.qm; and
// makes Simplified Chinese the default locale, so that numbers and dates in Qt's dialogs follow. Returns the
// translator, or null when no file was found (Qt's words then stay English).
QTranslator* load_qt_translations(QCoreApplication& app, const std::filesystem::path& app_dir);

}  // namespace tape
