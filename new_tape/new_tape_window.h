// The window of Brindlex, the new-tape generator: two entries checked against the 4800 m limit, and a
// Generate button that hands the tape to the runner. UI thread only.
#pragma once

#include "generator_window.h"
#include "new_tape_text.h"

class QPushButton;

namespace tape::new_tape {

class NewTapeWindow : public GeneratorWindow {
  Q_OBJECT

 public:
  // Code pages are read from folders.code_folder, documents written into folders.output_folder.
  explicit NewTapeWindow(AppFolders folders);

  // Generate: checks the entries and folders and starts the generation, or shows why not.
  void on_generate();

 protected:
  // Photos are of a new tape.
  [[nodiscard]] std::shared_ptr<const TapeFamily> repair_kind() const override;
  [[nodiscard]] TapeHint repair_hint(const ParentTexts& entries) const override;
  [[nodiscard]] std::optional<ParentTexts> repair_parent() const override { return std::nullopt; }

 private:
  QPushButton* btn_generate_;
};

}  // namespace tape::new_tape
