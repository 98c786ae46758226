#include "generator_program.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QString>
#include <exception>
#include <filesystem>
#include <stop_token>
#include <utility>

#include "failure_text.h"
#include "qt_translations.h"
#include "screen_fit.h"
#include "stop_signals.h"
#include "ui_post.h"
#include "widgets.h"

namespace tape {

int run_generator_program(int argc, char* argv[], ProgramIcon icon,
                          const std::function<std::unique_ptr<QWidget>(AppFolders)>& make_window) {
  // Before Qt starts threads of its own: the signals are blocked in every thread and taken by one.
  std::stop_source interrupted;
  stop_on_interrupt(interrupted);
  QApplication app(argc, argv);
  // Where the windows' remembered choices are kept: the user's settings of this maker and this program.
  QCoreApplication::setOrganizationName(QStringLiteral("Brindlex"));
  // Every window's, the boxes' and the loading windows' included; on Windows the executable carries it too.
  QApplication::setWindowIcon(program_icon(icon));
  std::filesystem::path app_dir;
  std::exception_ptr no_folder;
  try {
    app_dir = get_app_dir();
  } catch (...) {
    no_folder = std::current_exception();
  }
  // Before any window: Qt's own buttons and dialogs in Chinese, the error box below included.
  load_qt_translations(app, app_dir);
  if (no_folder) {
    QMessageBox::critical(nullptr, QString::fromUtf8(ERROR_TITLE),
                          qt_text(shown_failure(FailureScene::other, no_folder).text));
    return EXIT_FAILURE_GENERAL;
  }
  AppFolders folders = folders_beside(app_dir);
  const std::unique_ptr<QWidget> window = make_window(std::move(folders));
  // SIGTERM, SIGHUP or Ctrl-C close the window as its user would: running generations stop and leave
  // nothing half written, and the program ends.
  QWidget* const shown = window.get();
  UiPoster poster;
  const std::stop_callback close_on_interrupt(interrupted.get_token(),
                                              [shown, &poster] { poster.post([shown] { shown->close(); }); });
  show_on_screen(window.get(), window->size());
  return QApplication::exec();
}

}  // namespace tape
