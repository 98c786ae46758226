/*
 * Supplies the function that asks for a printer and a paper, in one form for Windows and one for
 * other systems. Both set the proposed paper upright before the dialog shows, then hand a
 * PrinterChoice in millimetres to on_chosen, or nothing on cancel. The Windows form blocks until
 * answered and calls on_chosen before it returns; the Qt form returns at once and calls it later
 * from a signal.
 */
#include "print_dialog.h"

#include <QWidget>

#ifdef _WIN32
#include <windows.h>
// windows.h first: commdlg.h needs its types.
#include <commdlg.h>

#include <vector>

#include "wide_text.h"
#else
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>
#endif

namespace tape {

#ifdef _WIN32

PrintDialog system_print_dialog() {
  return [](QWidget* parent, const printing::PaperSize& proposed,
            std::function<void(const PrinterChoice&)> on_chosen) {
    // Windows' dialog runs its own loop until it is answered: the window waits, as for any system dialog.
    PRINTDLGW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = parent ? reinterpret_cast<HWND>(parent->window()->winId()) : nullptr;
    // PD_RETURNDEFAULT shows no dialog and only fills in the default printer's handles. It
    // requires hDevMode and hDevNames to be null, which the zeroed structure gives.
    dialog.Flags = PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE | PD_RETURNDEFAULT;
    // The default printer's settings first, its paper then set to the proposed one.
    if (!PrintDlgW(&dialog)) return;
    if (dialog.hDevMode) {
      auto* mode = static_cast<DEVMODEW*>(GlobalLock(dialog.hDevMode));
      // A driver reads only the fields whose bits are set here. Sizes are in tenths of a
      // millimetre, rounded: 209.97 mm gives 2099.7 + 0.5, cut to 2100.
      mode->dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH | DM_ORIENTATION;
      mode->dmPaperSize = DMPAPER_USER;
      mode->dmPaperWidth = static_cast<short>(proposed.width_mm * 10 + 0.5);
      mode->dmPaperLength = static_cast<short>(proposed.length_mm * 10 + 0.5);
      mode->dmOrientation = DMORIENT_PORTRAIT;
      GlobalUnlock(dialog.hDevMode);
    }
    // The handles from the first call stay in the structure, so the dialog opens with them.
    // PD_RETURNIC asks for an information context, which is enough for GetDeviceCaps.
    dialog.Flags = PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE | PD_RETURNIC;
    const bool chosen = PrintDlgW(&dialog);
    PrinterChoice choice;
    if (chosen && dialog.hDevNames && dialog.hDevMode) {
      const auto* names = static_cast<const DEVNAMES*>(GlobalLock(dialog.hDevNames));
      // wDeviceOffset counts characters, not bytes, so the cast has to come before the addition.
      choice.printer = detail::utf8_from_wide(reinterpret_cast<const wchar_t*>(names) + names->wDeviceOffset);
      GlobalUnlock(dialog.hDevNames);
      // The paper as the driver has it, upright.
      const double x_dpi = GetDeviceCaps(dialog.hDC, LOGPIXELSX);
      const double y_dpi = GetDeviceCaps(dialog.hDC, LOGPIXELSY);
      // Dots over dots per inch, times 25.4: 4960 dots at 600 dpi are about 210 mm.
      double width = GetDeviceCaps(dialog.hDC, PHYSICALWIDTH) / x_dpi * 25.4;
      double length = GetDeviceCaps(dialog.hDC, PHYSICALHEIGHT) / y_dpi * 25.4;
      if (width > length) std::swap(width, length);
      choice.paper = {width, length};
    }
    // The handles belong to the caller after a cancel too, so they are released on both paths, and
    // before on_chosen, which may open windows of its own.
    if (dialog.hDC) DeleteDC(dialog.hDC);
    if (dialog.hDevMode) GlobalFree(dialog.hDevMode);
    if (dialog.hDevNames) GlobalFree(dialog.hDevNames);
    if (chosen && !choice.printer.empty()) on_chosen(choice);
  };
}

#else

PrintDialog system_print_dialog() {
  return [](QWidget* parent, const printing::PaperSize& proposed,
            std::function<void(const PrinterChoice&)> on_chosen) {
    // The printer lives as long as its dialog, which deletes itself once answered.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setPageSize(QPageSize(QSizeF(proposed.width_mm, proposed.length_mm), QPageSize::Millimeter));
    printer->setPageOrientation(QPageLayout::Portrait);
    auto* dialog = new QPrintDialog(printer.get(), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOptions(QAbstractPrintDialog::PrintShowPageSize);
    // The lambda's copy of the pointer keeps the printer alive, since QPrintDialog holds only a
    // plain one. The connection goes with the dialog and lets the printer go.
    QObject::connect(dialog, &QDialog::accepted, dialog, [printer, on_chosen = std::move(on_chosen)] {
      const QSizeF size = printer->pageLayout().pageSize().size(QPageSize::Millimeter);
      PrinterChoice choice;
      choice.printer = printer->printerName().toStdString();
      choice.paper = {size.width(), size.height()};
      on_chosen(choice);
    });
    dialog->open();
  };
}

#endif

}  // namespace tape
