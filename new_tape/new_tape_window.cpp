#include "new_tape_window.h"

#include <QPushButton>
#include <QString>
#include <memory>

#include "new_tape_entry.h"
#include "new_tape_family.h"
#include "tape_families.h"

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

TapeHint NewTapeWindow::repair_hint() const {
  return TapeHint::of_kind(repair::every_tape_family(), family());
}

}  // namespace tape::new_tape
