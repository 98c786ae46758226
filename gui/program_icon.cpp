#include "program_icon.h"

#include <QString>

namespace tape {

namespace {

// The sizes icons/ holds for the windows.
constexpr int ICON_SIZES[] = {16, 20, 24, 32, 40, 48, 64, 96, 128, 256};

}  // namespace

QIcon program_icon(ProgramIcon program) {
  const QString name =
      program == ProgramIcon::old_tape ? QStringLiteral("old_tape") : QStringLiteral("new_tape");
  QIcon icon;
  for (const int size : ICON_SIZES) {
    icon.addFile(QStringLiteral(":/icons/%1_%2.png").arg(name).arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace tape
