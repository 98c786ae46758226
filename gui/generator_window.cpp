/*
 * Builds the common frame of the main windows and turns its clicks into jobs for the runner.
 * generate() reads the paper and the entries on the UI thread, plans a job and hands copies to a
 * worker; when that succeeds, the runner reports the output folder to show_open_folder_button, and
 * a job with print files is kept in last_print_, from which on_print works later. The repair and
 * calibration pages are made on first use and share the window's runner. The virtual functions of
 * the derived window are asked only from the repair click onward, never during construction.
 */
#include "generator_window.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

#include "calibration_page.h"
#include "file_system.h"
#include "generation_runner.h"
#include "photo_repair_page.h"
#include "print_choice.h"
#include "print_file.h"
#include "print_flow.h"
#include "tape_kind.h"
#include "tape_range.h"

namespace tape {

GeneratorWindow::GeneratorWindow(AppFolders folders, const QString& title, int width, int height)
    : folders_(std::move(folders)),
      stack_(this),
      runner_(std::make_unique<GenerationRunner>(
          this, [this](const std::filesystem::path& folder) { show_open_folder_button(folder); })) {
  setWindowTitle(title);
  resize(width, height);
  print_dialog_ = system_print_dialog();
  // Below the stack, at the bottom edge: the print-file choice with the way to the printer beside it, and
  // below them the ways to the repair page and to the printers' calibration.
  auto* footer = new QWidget(this);
  footer->setObjectName(QStringLiteral("footer"));
  auto* footer_layout = new QVBoxLayout(footer);
  footer_layout->setContentsMargins(0, 0, 10, 5);
  footer_layout->setSpacing(0);
  auto* print_row = new QHBoxLayout;
  print_choice_ = new PrintChoice(footer);
  print_row->addWidget(print_choice_, 1);
  btn_print_ = make_button(footer, "btn_print", QString::fromUtf8(PRINT_BUTTON_TEXT), 11);
  print_row->addWidget(btn_print_, 0, Qt::AlignTop);
  footer_layout->addLayout(print_row);
  auto* ways_row = new QHBoxLayout;
  btn_help_ = make_button(footer, "btn_help", QString::fromUtf8(HELP_BUTTON_TEXT), 11);
  ways_row->addWidget(btn_help_);
  // The stretch takes the free width, leaving the help button at the left and the other two at the
  // right.
  ways_row->addStretch(1);
  btn_repair_ = make_button(footer, "btn_repair", QString::fromUtf8(REPAIR_TITLE), 11);
  ways_row->addWidget(btn_repair_);
  btn_calibrate_ = make_button(footer, "btn_calibrate", QString::fromUtf8(CALIBRATE_BUTTON_TEXT), 11);
  ways_row->addWidget(btn_calibrate_);
  footer_layout->addLayout(ways_row);
  stack_.set_footer(footer);
  connect(btn_print_, &QPushButton::clicked, this, &GeneratorWindow::on_print);
  connect(btn_repair_, &QPushButton::clicked, this, &GeneratorWindow::on_repair);
  connect(btn_calibrate_, &QPushButton::clicked, this, &GeneratorWindow::on_calibrate);
  connect(btn_help_, &QPushButton::clicked, this, &GeneratorWindow::on_help);
}

void GeneratorWindow::on_help() {
  // The name is converted explicitly from UTF-8, since on Windows a path built from plain char
  // text would be read in the system's code page and could miss a Chinese file name.
  const std::filesystem::path guide = folders_.app_dir / path_from_utf8(USER_GUIDE_NAME);
  if (!entry_exists(guide)) {
    show_error(this, qt_text(no_user_guide_text(path_text(guide))));
    return;
  }
  // The browser opens it on its own; whether it manages to is not reported.
  QDesktopServices::openUrl(QUrl::fromLocalFile(qt_text(path_text(guide))));
}

// Defined here and not in the header, because destroying runner_ needs the complete
// GenerationRunner, which the header only declares.
GeneratorWindow::~GeneratorWindow() = default;

void GeneratorWindow::add_entries() {
  label_start_ = make_label(this, "label_start", QString::fromUtf8(START_ENTRY_TEXT), 14);
  entry_start_ = make_entry(this, "entry_start", 14, 10);
  label_end_ = make_label(this, "label_end", QString::fromUtf8(END_ENTRY_TEXT), 14);
  entry_end_ = make_entry(this, "entry_end", 14, 10);
  // The casts give the list one element type, as labels and entries are different classes.
  for (QWidget* widget : {static_cast<QWidget*>(label_start_), static_cast<QWidget*>(entry_start_),
                          static_cast<QWidget*>(label_end_), static_cast<QWidget*>(entry_end_)}) {
    stack_.pack(widget, 10, 5);
  }
}

void GeneratorWindow::add_open_folder_button() {
  btn_open_ = make_button(this, "btn_open", QString::fromUtf8(OPEN_FOLDER_TEXT), 14);
  btn_open_->hide();
  stack_.pack(btn_open_, 0, 5);
  connect(btn_open_, &QPushButton::clicked, this, &GeneratorWindow::on_open_folder);
}

void GeneratorWindow::show_open_folder_button(const std::filesystem::path& folder) {
  last_output_dir_ = folder;
  // isHidden tells whether the button itself was hidden; isVisible would also be false while the
  // whole window is not showing. Once shown, the button is not moved here again by later
  // generations.
  if (btn_open_ && btn_open_->isHidden()) {
    stack_.move_to_bottom(btn_open_);
    btn_open_->show();
  }
}

void GeneratorWindow::keep_open_folder_button_at_bottom() {
  // An empty last output folder means that no generation has finished, so the button is still
  // hidden and needs no place.
  if (btn_open_ && !last_output_dir_.empty()) stack_.move_to_bottom(btn_open_);
}

void GeneratorWindow::on_open_folder() {
  try {
    // The folder is looked up again at each click, as it may have been deleted or renamed since
    // the generation.
    if (last_output_dir_.empty() || !entry_exists(last_output_dir_)) {
      show_error(this, QString::fromUtf8(NOTHING_TO_OPEN_TEXT));
      return;
    }
    // The shell opens the folder on its own; whether it manages to is not reported.
    QDesktopServices::openUrl(QUrl::fromLocalFile(qt_text(path_text(last_output_dir_))));
  } catch (...) {
    show_failure(FailureScene::other, std::current_exception());
  }
}

void GeneratorWindow::on_repair() {
  try {
    if (!repair_page_) {
      PhotoRepairPage::ParentSource parent;
      // Whether the window has a parent range is decided once, when the page is made; the range
      // itself is asked for anew at each call, so the page gets what the entries hold at that
      // time.
      if (repair_parent()) parent = [this] { return repair_parent().value_or(ParentTexts{}); };
      repair_page_ = new PhotoRepairPage(
          this, folders_, *runner_, repair_kind(),
          [this](const ParentTexts& entries) { return repair_hint(entries); }, std::move(parent),
          [this] { return print_dialog_; });
    }
    repair_page_->open_page();
  } catch (...) {
    show_failure(FailureScene::other, std::current_exception());
  }
}

void GeneratorWindow::on_calibrate() {
  try {
    // The page takes its own copy of the dialog at this first opening, so set_print_dialog has to
    // be called before it to reach this page. The repair page instead asks for the current dialog
    // through a function.
    if (!calibration_page_) calibration_page_ = new CalibrationPage(this, *runner_, print_dialog_);
    calibration_page_->open_page();
  } catch (...) {
    show_failure(FailureScene::other, std::current_exception());
  }
}

void GeneratorWindow::on_print() {
  if (!last_print_) {
    show_error(this, QString::fromUtf8(NOTHING_TO_PRINT_TEXT));
    return;
  }
  // A copy, because another generation may replace last_print_ while this print is still under
  // way.
  const MadePrintFiles made = *last_print_;
  // Works the print file paths out of the planned documents, one for each document and in their
  // order, instead of storing them. It holds the kind and job by value, as it is also called on a
  // worker.
  const auto files_of = [kind = made.kind, job = made.job] {
    std::vector<std::filesystem::path> files;
    for (const PlannedDocument& document : kind->documents(job).documents)
      files.push_back(print_file_path(document.path));
    return files;
  };
  // The first function only names the files already made; the second generates the whole job again
  // with print files for the given paper and then names them. The last one records that paper for
  // the next print.
  print_through_dialog(
      this, *runner_, print_dialog_, made.paper, [files_of](std::stop_token) { return files_of(); },
      [kind = made.kind, job = made.job, files_of](const print::Paper& paper, std::stop_token stop,
                                                   JobProgress& progress) {
        GenerationOptions options;
        options.progress = &progress;
        options.print_files = print::print_files_on(paper);
        kind->generate(job, options, std::move(stop));
        return files_of();
      },
      [this](const print::Paper& paper) {
        if (last_print_) last_print_->paper = paper;
      });
}

// Two separate try blocks, so that a refused paper and refused entries are each explained in their
// own scene. A refused paper ends the click before anything is planned.
void GeneratorWindow::generate(std::shared_ptr<const TapeKind> kind) {
  GenerationOptions options;
  std::optional<print::Paper> paper;
  try {
    paper = print_choice_->paper();
    if (paper) options.print_files = print::print_files_on(*paper);
  } catch (...) {
    show_failure(FailureScene::print_paper, std::current_exception());
    return;
  }
  try {
    const GenerationJob job =
        kind->plan(entry_start_->text().toStdString(), entry_end_->text().toStdString(), folders_);
    runner_->run(
        [kind, job, options](std::stop_token stop, JobProgress& progress) {
          // The captured options are const inside this lambda, and the progress exists only once
          // the run has started, so a copy is completed here.
          GenerationOptions with_progress = options;
          with_progress.progress = &progress;
          kind->generate(job, with_progress, std::move(stop));
        },
        job.output_folder,
        [this, kind, job, paper] {
          // Set only after a success. A generation without a paper leaves the earlier value, so
          // the print button still offers the last print files that were made.
          if (paper) last_print_ = MadePrintFiles{kind, job, *paper};
        });
  } catch (...) {
    // Also reached when the runner cannot start a thread, not only when plan() refuses the
    // entries.
    show_failure(kind->entry_scene(), std::current_exception());
  }
}

void GeneratorWindow::closeEvent(QCloseEvent* event) {
  // Only asks and does not wait, so the window closes at once; the joining is left to the runner's
  // destructor.
  runner_->request_stop();
  if (repair_page_) repair_page_->close();
  QWidget::closeEvent(event);
}

void GeneratorWindow::show_failure(FailureScene scene, const std::exception_ptr& failure) {
  show_error(this, qt_text(shown_failure(scene, failure).text));
}

}  // namespace tape
