// The whole of a generator program's main: the folders beside the executable, the main window, and the UI
// loop until that window is closed.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "app_folders.h"
#include "program_icon.h"

namespace tape {

// Runs the program whose main window `make_window` builds for the folders beside the executable, every window
// of it with the icon `icon`. Returns the process's exit status; when the folders cannot be found, an error
// box says why and the status is 1. SIGTERM, SIGHUP and Ctrl-C close the window as its user would.
int run_generator_program(int argc, char* argv[], ProgramIcon icon,
                          const std::function<std::unique_ptr<QWidget>(AppFolders)>& make_window);

}  // namespace tape
