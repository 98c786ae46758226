// The icon of a program's windows (title bar, taskbar, window switcher): its kind's drawing from icons/
// (drawn by tools/make_icons, the same the Windows executables carry), at every size drawn. UI thread only.
#pragma once

#include <QIcon>

namespace tape {

enum class ProgramIcon { old_tape, new_tape };

// REQUIRES: a QGuiApplication exists.
[[nodiscard]] QIcon program_icon(ProgramIcon program);

}  // namespace tape
