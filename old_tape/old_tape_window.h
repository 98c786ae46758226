// The window of Brindlex_back, the old-tape generator: a parent page that generates whole tapes and a
// sub-tape page that generates stretches of a parent tape, the two sharing one set of widgets. UI thread
// only.
#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "generator_window.h"
#include "old_tape_text.h"

class QLabel;
class QPushButton;

namespace tape::old_tape {

class SubTape;

class OldTapeWindow : public GeneratorWindow {
  Q_OBJECT

 public:
  enum class Mode { parent, sub };

  // Code pages are read from folders.code_folder, documents written into folders.output_folder.
  explicit OldTapeWindow(AppFolders folders);

  [[nodiscard]] Mode mode() const { return mode_; }
  // Set by show_sub_page; kept after returning to the parent page.
  [[nodiscard]] std::optional<std::pair<double, double>> parent_range() const;

  // Generate: plans the parent tape or the sub-tape of the entries and starts it, or shows why not.
  void on_generate();
  // Switches to the sub-tape page when the entries hold a valid parent range.
  void show_sub_page();
  // Switches back, refilling the entries with the parent range.
  void show_parent_page();

 protected:
  [[nodiscard]] std::shared_ptr<const TapeFamily> repair_kind() const override;
  // The repair page's parent entries: every book while both are empty, otherwise the parent they hold.
  [[nodiscard]] TapeHint repair_hint(const ParentTexts& entries) const override;
  // The parent of the sub-tape page; on the parent page the entries as typed.
  [[nodiscard]] std::optional<ParentTexts> repair_parent() const override;

 private:
  Mode mode_ = Mode::parent;
  // The parent of the sub-tape page, once one was entered.
  std::shared_ptr<const SubTape> sub_tape_;

  QLabel* parent_info_;
  QPushButton* btn_generate_;
  QPushButton* btn_sub_;
  QPushButton* btn_back_;
};

}  // namespace tape::old_tape
