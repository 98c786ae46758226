// The window of Brindlex, the new-tape generator: two entries checked against the 4800 m limit, and a
// Generate button that hands the tape to the runner. UI thread only.
#pragma once

#include "app_folders.h"
#include "window_support.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tape::new_tape {

inline constexpr char WINDOW_TITLE[] = "新码带生成器";

class NewTapeWindow : public GeneratorWindow {
  Q_OBJECT

 public:
  // Code pages are read from folders.code_folder, documents written into folders.output_folder.
  explicit NewTapeWindow(AppFolders folders);

  // Generate: checks the entries and folders and starts the generation, or shows why not.
  void on_generate();

 private:
  const AppFolders folders_;

  QLabel* label_start_;
  QLineEdit* entry_start_;
  QLabel* label_end_;
  QLineEdit* entry_end_;
  QPushButton* btn_generate_;
};

}  // namespace tape::new_tape
