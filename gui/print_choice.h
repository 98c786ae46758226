// The print-file choice both main windows show below their other widgets: none, A4, A3, Letter, or a roll
// with its width and length in millimetres. It starts at none and remembers the last choice in the user's
// settings between runs. The repair page's choice, of a paper the piece is always printed on, has no "none",
// starts at A4 and is remembered apart. UI thread only.
#pragma once

#include <QWidget>
#include <optional>

#include "gui_text.h"
#include "paper.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;

namespace tape {

class PrintChoice : public QWidget {
  Q_OBJECT

 public:
  enum class Use {
    documents,     // a print file beside each document, or none
    repair_piece,  // the repair piece's print file, which is always made
  };

  // Shows the choice remembered from the last run of this use, or its first entry.
  explicit PrintChoice(QWidget* parent, Use use = Use::documents);

  // The chosen paper, or nullopt for none. The roll's sizes are those typed, checked here: throws
  // InvalidInput as print::roll_paper does.
  [[nodiscard]] std::optional<print::Paper> paper() const;

 private:
  // Shows the roll's sizes only while a roll is chosen, and writes the choice to the settings.
  void changed();
  [[nodiscard]] bool roll_chosen() const;

  const Use use_;
  QComboBox* combo_print_;
  QLabel* label_roll_;
  QDoubleSpinBox* entry_roll_width_;
  QDoubleSpinBox* entry_roll_length_;
};

}  // namespace tape
