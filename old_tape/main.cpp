// Brindlex_back, the old-tape generator: its window, with code_ims/ and Vantrel/ beside the executable. The
// program ends when the window is closed.
#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <exception>
#include <utility>

#include "app_folders.h"
#include "old_tape_window.h"
#include "window_support.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  tape::AppFolders folders;
  try {
    folders = tape::folders_beside(tape::get_app_dir());
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, QString::fromUtf8(tape::ERROR_TITLE),
                          QString::fromUtf8(tape::GENERAL_FAILURE_PREFIX) + QString::fromStdString(e.what()));
    return 1;
  }
  tape::old_tape::OldTapeWindow window(std::move(folders));
  window.show();
  return QApplication::exec();
}
