// The system's print dialog, as the programs ask it: which printer, and which paper in it. Windows' own on
// Windows, Qt's (with CUPS) elsewhere. A window holds it as a function, so that the tests give its answer
// themselves. UI thread only.
#pragma once

#include <functional>
#include <string>

#include "printer_system.h"

class QWidget;

namespace tape {

// What the dialog answered: the printer, and the paper it gave (upright, as the printer feeds it).
struct PrinterChoice {
  std::string printer;
  printing::PaperSize paper;
};

// Opens the dialog over `parent` with `proposed` chosen as its paper, and returns at once; `on_chosen` runs
// on the UI thread once the user has chosen, and never when the dialog is cancelled.
using PrintDialog = std::function<void(QWidget* parent, const printing::PaperSize& proposed,
                                       std::function<void(const PrinterChoice&)> on_chosen)>;

// The system's print dialog.
[[nodiscard]] PrintDialog system_print_dialog();

}  // namespace tape
