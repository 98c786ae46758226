// The "打印机校准..." window both main windows open: a printer and paper chosen through the system's print
// dialog, the calibration sheet printed on them, the two lengths measured on it entered and stored as that
// printer's correction for that paper (refused with the reason when more than 3 % from their bars), the
// correction removed, and every stored correction listed. The corrections go where tapegen's go. A top-level
// window of its own, owned by the main window. UI thread only.
#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "gui_text.h"
#include "paper.h"
#include "print_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tape {

class GenerationRunner;

class CalibrationPage : public QWidget {
  Q_OBJECT

 public:
  // A window of `owner`, hidden until open_page; prints on `runner` (which must outlive it) after `dialog`.
  CalibrationPage(QWidget* owner, GenerationRunner& runner, PrintDialog dialog);

  // Shows the page in front, with the corrections stored now.
  void open_page();

  // Asks the dialog for a printer and paper (proposing A4, or the paper chosen before).
  void on_choose_printer();
  // Prints the sheet of the chosen printer and paper.
  void on_print_sheet();
  // Stores the correction of the lengths entered for the chosen printer and paper.
  void on_save();
  // Removes the chosen printer's correction for the chosen paper.
  void on_reset();

 private:
  void show_chosen();
  void show_stored();
  [[nodiscard]] bool chosen() const;

  GenerationRunner& runner_;
  const PrintDialog dialog_;
  std::string printer_;
  std::optional<print::Paper> paper_;
  printing::PaperSize paper_size_;

  QPushButton* btn_choose_;
  QLabel* chosen_info_;
  QPushButton* btn_print_sheet_;
  QLineEdit* entry_along_;
  QLineEdit* entry_across_;
  QPushButton* btn_save_;
  QPushButton* btn_reset_;
  QLabel* result_info_;
  QLabel* stored_info_;
};

}  // namespace tape
