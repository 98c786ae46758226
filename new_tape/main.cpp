// Brindlex, the new-tape generator: its window, with code_ims/ and Vantrel/ beside the executable. The
// program ends when the window is closed.
#include <memory>
#include <utility>

#include "generator_program.h"
#include "new_tape_window.h"

int main(int argc, char* argv[]) {
  return tape::run_generator_program(argc, argv, tape::ProgramIcon::new_tape, [](tape::AppFolders folders) {
    return std::make_unique<tape::new_tape::NewTapeWindow>(std::move(folders));
  });
}
