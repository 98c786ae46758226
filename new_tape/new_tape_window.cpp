#include "new_tape_window.h"

#include <QPushButton>
#include <QString>
#include <memory>

#include "new_tape_entry.h"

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

}  // namespace tape::new_tape
