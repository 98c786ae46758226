#include "generator_program.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QString>
#include <exception>
#include <utility>

#include "failure_text.h"
#include "widgets.h"

namespace tape {

int run_generator_program(int argc, char* argv[],
                          const std::function<std::unique_ptr<QWidget>(AppFolders)>& make_window) {
  QApplication app(argc, argv);
  // Where the windows' remembered choices are kept: the user's settings of this maker and this program.
  QCoreApplication::setOrganizationName(QStringLiteral("Brindlex"));
  AppFolders folders;
  try {
    folders = folders_beside(get_app_dir());
  } catch (...) {
    QMessageBox::critical(nullptr, QString::fromUtf8(ERROR_TITLE),
                          qt_text(shown_failure(FailureScene::other, std::current_exception()).text));
    return EXIT_FAILURE_GENERAL;
  }
  const std::unique_ptr<QWidget> window = make_window(std::move(folders));
  window->show();
  return QApplication::exec();
}

}  // namespace tape
