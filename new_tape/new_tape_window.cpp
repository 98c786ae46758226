/*
 * Sets up the new-tape window on top of GeneratorWindow, which owns the entries and runs the
 * generation; this class supplies the Generate button and the kind of tape, for generating and for
 * photo repair alike.
 */
#include "new_tape_window.h"

#include <QPushButton>
#include <QString>
#include <memory>

#include "new_tape_entry.h"
#include "new_tape_family.h"
#include "tape_kinds.h"

namespace tape::new_tape {

NewTapeWindow::NewTapeWindow(AppFolders folders)
    : GeneratorWindow(std::move(folders), QString::fromUtf8(WINDOW_TITLE), 300, 300) {
  add_entries();
  btn_generate_ = make_button(this, "btn_generate", QStringLiteral("Click to Generate"), 15);
  stack().pack(btn_generate_, 0, 20);
  add_open_folder_button();

  connect(btn_generate_, &QPushButton::clicked, this, &NewTapeWindow::on_generate);
}

void NewTapeWindow::on_generate() { generate(std::make_shared<NewTape>()); }

std::shared_ptr<const TapeFamily> NewTapeWindow::repair_kind() const { return family(); }

// The entries are ignored: whatever is typed, the hint carries only the kind, not a stretch.
TapeHint NewTapeWindow::repair_hint(const ParentTexts& /*entries*/) const {
  return TapeHint::of_kind(kinds::every_tape_family(), family());
}

}  // namespace tape::new_tape
