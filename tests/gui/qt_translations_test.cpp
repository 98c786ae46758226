// Qt's own words in Chinese: the translation is found beside the program first (where the Windows release
// ships it), then in Qt's own folder, whatever the system's locale; a message box's button then reads "确定".
#include "qt_translations.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <filesystem>

#include "../support/code_folder.h"
#include "gui_support.h"
#include "widgets.h"

namespace tape {
namespace {

namespace fs = std::filesystem;

// Loads as a program does, and takes the translation out again when the test ends.
class Loaded {
 public:
  explicit Loaded(const fs::path& app_dir) : translator_(load_qt_translations(*qApp, app_dir)) {}
  ~Loaded() {
    if (translator_) QCoreApplication::removeTranslator(translator_);
    delete translator_;
  }
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;
  [[nodiscard]] QTranslator* translator() const { return translator_; }

 private:
  QTranslator* translator_;
};

TEST(QtTranslations, QtsOwnWordsAreChineseWhateverTheSystemsLocale) {
  const Loaded loaded({});
  ASSERT_NE(loaded.translator(), nullptr);
  EXPECT_EQ(QLocale().language(), QLocale::Chinese);
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:").toStdString(), "查找范围：");
  QMessageBox* box =
      show_message_box(nullptr, BoxKind::information, QStringLiteral("成功"), QStringLiteral("好"));
  EXPECT_EQ(box->button(QMessageBox::Ok)->text().toStdString(), "确定");
  box->close();
  gui_testing::settle();
}

TEST(QtTranslations, TheFilesBesideTheProgramComeFirst) {
  const testing_support::TempFolder app_dir("qt_translations");
  const fs::path beside = app_dir.path() / TRANSLATIONS_FOLDER_NAME;
  fs::create_directories(beside);
  const fs::path qt_folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString();
  fs::copy_file(qt_folder / "qtbase_zh_CN.qm", beside / "qtbase_zh_CN.qm");
  const Loaded loaded(app_dir.path());
  ASSERT_NE(loaded.translator(), nullptr);
  EXPECT_EQ(fs::path(loaded.translator()->filePath().toStdString()), beside / "qtbase_zh_CN.qm");
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:").toStdString(), "查找范围：");
}

}  // namespace
}  // namespace tape
