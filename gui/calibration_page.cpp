/*
 * Lets the user choose a printer and paper, print a sheet of bars, type in their measured lengths,
 * and store or remove the resulting correction. The choice is the state the handlers share:
 * printing, saving and resetting go on only once both a printer and a usable paper are set.
 * Printing is handed to the runner with copies of that choice, while saving and resetting finish
 * within the click and then reload the stored list. Those three handlers catch what is thrown, so
 * no exception passes into Qt's event loop.
 */
#include "calibration_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "calibration.h"
#include "calibration_sheet.h"
#include "failure_text.h"
#include "failures.h"
#include "generation_runner.h"
#include "number_text.h"
#include "print_job.h"
#include "printing_text.h"
#include "widgets.h"

namespace tape {

namespace {

constexpr int PAGE_WIDTH = 620;
constexpr int PAGE_HEIGHT = 420;

// Starts empty and is filled later; the text is selectable so that the user can copy a message out
// of it.
QLabel* make_info(QWidget* parent, const char* name) {
  QLabel* info = make_label(parent, name, QString(), 11);
  info->setWordWrap(true);
  info->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return info;
}

}  // namespace

// Qt::Window gives the page a window of its own although `owner` still deletes it. The initial 210
// x 297 is only the size the first dialog starts from: paper_ stays empty, so nothing counts as
// chosen yet.
CalibrationPage::CalibrationPage(QWidget* owner, GenerationRunner& runner, PrintDialog dialog)
    : QWidget(owner, Qt::Window), runner_(runner), dialog_(std::move(dialog)), paper_size_{210, 297} {
  setObjectName(QStringLiteral("calibration_page"));
  setWindowTitle(QString::fromUtf8(CALIBRATION_TITLE));
  resize(PAGE_WIDTH, PAGE_HEIGHT);
  btn_choose_ = make_button(this, "btn_choose_printer", QString::fromUtf8(CHOOSE_PRINTER_TEXT), 12);
  chosen_info_ = make_info(this, "chosen_info");
  btn_print_sheet_ = make_button(this, "btn_print_sheet", QString::fromUtf8(PRINT_SHEET_TEXT), 12);
  auto* measure = make_info(this, "measure_info");
  measure->setText(QString::fromUtf8(printing::MEASURE_TEXT));
  auto* label_along = make_label(this, "label_along", QString::fromUtf8(MEASURED_ALONG_TEXT), 12);
  entry_along_ = make_entry(this, "entry_along", 12, 8);
  auto* label_across = make_label(this, "label_across", QString::fromUtf8(MEASURED_ACROSS_TEXT), 12);
  entry_across_ = make_entry(this, "entry_across", 12, 8);
  btn_save_ = make_button(this, "btn_save_calibration", QString::fromUtf8(SAVE_CALIBRATION_TEXT), 12);
  btn_reset_ = make_button(this, "btn_reset_calibration", QString::fromUtf8(RESET_CALIBRATION_TEXT), 12);
  result_info_ = make_info(this, "calibration_result");
  stored_info_ = make_info(this, "stored_calibrations");

  auto* layout = new QVBoxLayout(this);
  auto* choose_row = new QHBoxLayout;
  choose_row->addWidget(btn_choose_);
  choose_row->addWidget(chosen_info_, 1);
  layout->addLayout(choose_row);
  auto* sheet_row = new QHBoxLayout;
  sheet_row->addWidget(btn_print_sheet_);
  sheet_row->addWidget(measure, 1);
  layout->addLayout(sheet_row);
  auto* measured_row = new QHBoxLayout;
  measured_row->addWidget(label_along);
  measured_row->addWidget(entry_along_);
  measured_row->addSpacing(20);
  measured_row->addWidget(label_across);
  measured_row->addWidget(entry_across_);
  measured_row->addStretch(1);
  measured_row->addWidget(btn_save_);
  measured_row->addWidget(btn_reset_);
  layout->addLayout(measured_row);
  layout->addWidget(result_info_);
  // The stretch gives this list the spare height, which keeps the rows above it together at the
  // top.
  layout->addWidget(stored_info_, 1);

  connect(btn_choose_, &QPushButton::clicked, this, &CalibrationPage::on_choose_printer);
  connect(btn_print_sheet_, &QPushButton::clicked, this, &CalibrationPage::on_print_sheet);
  connect(btn_save_, &QPushButton::clicked, this, &CalibrationPage::on_save);
  connect(btn_reset_, &QPushButton::clicked, this, &CalibrationPage::on_reset);
  // Must follow the creation of the buttons and chosen_info_, which it uses; it leaves print, save
  // and reset disabled until a choice is made.
  show_chosen();
}

// The list is read again at each opening, so it shows what is stored now. Raising and activating
// bring forward a page that is already open behind other windows.
void CalibrationPage::open_page() {
  show_stored();
  show();
  raise();
  activateWindow();
}

// The handlers dereference paper_ only after this holds.
bool CalibrationPage::chosen() const { return !printer_.empty() && paper_.has_value(); }

void CalibrationPage::on_choose_printer() {
  // The dialog may answer after the page has been destroyed; the QPointer is null by then and the
  // answer is dropped.
  const QPointer<CalibrationPage> page(this);
  dialog_(this, paper_size_, [page](const PrinterChoice& choice) {
    if (!page) return;
    page->printer_ = choice.printer;
    page->paper_size_ = choice.paper;
    page->paper_ = printing::paper_of_size(choice.paper);
    if (!page->paper_) {
      // Clearing the printer discards an earlier valid choice too, so a refused paper never leaves
      // the old printer in force. paper_size_ keeps the refused size, and the next dialog starts
      // from it.
      page->printer_.clear();
      show_error(page,
                 qt_text(uncalibratable_paper_text(
                     choice.printer, printing::size_name(choice.paper.width_mm, choice.paper.length_mm))));
    }
    page->show_chosen();
  });
}

void CalibrationPage::on_print_sheet() {
  if (!chosen()) {
    show_error(this, QString::fromUtf8(NO_PRINTER_CHOSEN_TEXT));
    return;
  }
  try {
    // The job captures printer, paper and size by value, so a new choice, or the end of the page,
    // does not change a sheet already under way. The catch below handles only what run_printing
    // itself throws.
    runner_.run_printing(
        [printer = printer_, paper = *paper_, size = paper_size_](std::stop_token stop, JobProgress&) {
          const std::string sent = printing::print_calibration_sheet(printing::system_printers(), paper,
                                                                     {printer, size}, std::move(stop));
          // The same function gives on_save its nominal lengths, so the text and the later
          // calculation agree on how long the bars should be.
          const printing::CalibrationBars bars = printing::calibration_bars(paper);
          return sheet_sent_text(sent, printing::MEASURE_TEXT, printing::ALONG_NAME, bars.along_mm,
                                 printing::ACROSS_NAME, bars.across_mm);
        },
        FailureScene::calibration);
  } catch (...) {
    show_current_failure(this, FailureScene::calibration);
  }
}

void CalibrationPage::on_save() {
  if (!chosen()) {
    show_error(this, QString::fromUtf8(NO_PRINTER_CHOSEN_TEXT));
    return;
  }
  try {
    // The bars are those of the paper chosen now, so the typed lengths must come from a sheet
    // printed on that paper. If the entries are rejected with an exception, nothing is stored and
    // the earlier result text stays.
    const printing::Correction correction =
        printing::measured_correction(printing::calibration_bars(*paper_), entry_along_->text().toStdString(),
                                      entry_across_->text().toStdString());
    // The key is the printer with the calibration_paper text; on_reset builds the same key, which
    // is how it finds this entry.
    printing::store_correction(printer_, printing::calibration_paper(*paper_), correction);
    result_info_->setText(qt_text(saved_calibration_text(
        printing::stored_line({printer_, printing::calibration_paper(*paper_), correction}))));
    show_stored();
  } catch (...) {
    show_current_failure(this, FailureScene::calibration);
  }
}

void CalibrationPage::on_reset() {
  if (!chosen()) {
    show_error(this, QString::fromUtf8(NO_PRINTER_CHOSEN_TEXT));
    return;
  }
  try {
    const std::string paper = printing::calibration_paper(*paper_);
    // The result selects the message; the list is reloaded whether or not an entry was removed.
    const bool removed = printing::remove_correction(printer_, paper);
    result_info_->setText(qt_text(reset_calibration_text(removed, printer_, paper)));
    show_stored();
  } catch (...) {
    show_current_failure(this, FailureScene::calibration);
  }
}

void CalibrationPage::show_chosen() {
  chosen_info_->setText(chosen() ? qt_text(chosen_printer_text(printer_, printing::paper_name(*paper_)))
                                 : QString::fromUtf8(NO_PRINTER_CHOSEN_TEXT));
  // The choose button is left out because it is the only way to make a choice and must stay
  // enabled.
  for (QWidget* widget : {static_cast<QWidget*>(btn_print_sheet_), static_cast<QWidget*>(btn_save_),
                          static_cast<QWidget*>(btn_reset_)})
    widget->setEnabled(chosen());
}

void CalibrationPage::show_stored() {
  try {
    const printing::Calibrations calibrations = printing::Calibrations::load(printing::calibration_file());
    std::string text;
    for (const printing::StoredCorrection& stored : calibrations.entries()) {
      // Line feeds go between entries only, so three entries get two, and a text still empty after
      // the loop means there were none.
      if (!text.empty()) text += '\n';
      text += printing::stored_line(stored);
    }
    stored_info_->setText(qt_text(text.empty() ? printing::NO_CALIBRATION_TEXT : text));
  } catch (...) {
    // A failed load is shown in the list's place, not thrown or put in a box, so open_page still
    // shows the page and a finished save is not reported as failed.
    stored_info_->setText(current_failure_text(FailureScene::calibration));
  }
}

}  // namespace tape
