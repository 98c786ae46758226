/*
 * Frames a main window and turns its two entries into a background generation. generate() plans
 * the job on the UI thread, where a refusal becomes an error box, and hands the writing to
 * runner_. After a success the runner calls back into show_open_folder_button(), which stores the
 * folder that on_open_folder() opens. The same runner serves the repair page. generate() reads
 * both entries, so add_entries() must have run before it.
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
#include <utility>

#include "file_system.h"
#include "generation_runner.h"
#include "photo_repair_page.h"
#include "print_choice.h"
#include "print_file.h"
#include "tape_kind.h"

namespace tape {

GeneratorWindow::GeneratorWindow(AppFolders folders, const QString& title, int width, int height)
    : folders_(std::move(folders)),
      stack_(this),
      runner_(std::make_unique<GenerationRunner>(
          this, [this](const std::filesystem::path& folder) { show_open_folder_button(folder); })) {
  setWindowTitle(title);
  resize(width, height);
  // Below the stack, at the bottom edge: the print-file choice, and beside it the way to the repair page.
  auto* footer = new QWidget(this);
  footer->setObjectName(QStringLiteral("footer"));
  auto* footer_layout = new QHBoxLayout(footer);
  footer_layout->setContentsMargins(0, 0, 10, 0);
  footer_layout->setSpacing(0);
  print_choice_ = new PrintChoice(footer);
  footer_layout->addWidget(print_choice_, 1);
  btn_repair_ = make_button(footer, "btn_repair", QString::fromUtf8(REPAIR_TITLE), 11);
  footer_layout->addWidget(btn_repair_, 0, Qt::AlignTop);
  stack_.set_footer(footer);
  connect(btn_repair_, &QPushButton::clicked, this, &GeneratorWindow::on_repair);
}

GeneratorWindow::~GeneratorWindow() = default;

void GeneratorWindow::add_entries() {
  label_start_ = make_label(this, "label_start", QString::fromUtf8(START_ENTRY_TEXT), 14);
  entry_start_ = make_entry(this, "entry_start", 14, 10);
  label_end_ = make_label(this, "label_end", QString::fromUtf8(END_ENTRY_TEXT), 14);
  entry_end_ = make_entry(this, "entry_end", 14, 10);
  // The casts give the braced list one element type; with QLabel* and QLineEdit* mixed it could
  // not be deduced.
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
  // isHidden() is true only after an explicit hide(), not when the window itself is out of sight,
  // so a later generation just updates the folder.
  if (btn_open_ && btn_open_->isHidden()) {
    stack_.move_to_bottom(btn_open_);
    btn_open_->show();
  }
}

void GeneratorWindow::keep_open_folder_button_at_bottom() {
  if (btn_open_ && !last_output_dir_.empty()) stack_.move_to_bottom(btn_open_);
}

void GeneratorWindow::on_open_folder() {
  try {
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
      // An empty ParentSource tells the page to make no parent entries. That is settled once,
      // here; the range itself is asked for anew at each opening.
      PhotoRepairPage::ParentSource parent;
      if (repair_parent()) parent = [this] { return repair_parent().value_or(ParentTexts{}); };
      // The window is the page's parent and deletes it in ~QWidget, after runner_ and the other
      // members are gone, so the page's destructor must not use the runner. Closing the page only
      // hides it, which keeps this pointer good for the next click.
      repair_page_ = new PhotoRepairPage(
          this, folders_, *runner_, repair_kind(),
          [this](const ParentTexts& entries) { return repair_hint(entries); }, std::move(parent));
    }
    repair_page_->open_page();
  } catch (...) {
    show_failure(FailureScene::other, std::current_exception());
  }
}

void GeneratorWindow::generate(std::shared_ptr<const TapeKind> kind) {
  GenerationOptions options;
  try {
    if (const std::optional<print::Paper> paper = print_choice_->paper()) {
      options.print_files = print::print_files_on(*paper);
    }
  } catch (...) {
    show_failure(FailureScene::print_paper, std::current_exception());
    return;
  }
  try {
    // Planned before the runner starts, so refused entries open no loading window. The catch below
    // also takes the error of a thread that cannot be started.
    const GenerationJob job =
        kind->plan(entry_start_->text().toStdString(), entry_end_->text().toStdString(), folders_);
    runner_->run(
        [kind, job, options](std::stop_token stop, JobProgress& progress) {
          // The captured options are const inside the lambda, so a copy takes the pointer to this
          // run's progress, which the runner makes later.
          GenerationOptions with_progress = options;
          with_progress.progress = &progress;
          kind->generate(job, with_progress, std::move(stop));
        },
        job.output_folder);
  } catch (...) {
    show_failure(kind->entry_scene(), std::current_exception());
  }
}

void GeneratorWindow::closeEvent(QCloseEvent* event) {
  // Only asks the workers to stop; they are joined when runner_ is destroyed.
  runner_->request_stop();
  if (repair_page_) repair_page_->close();
  QWidget::closeEvent(event);
}

void GeneratorWindow::show_failure(FailureScene scene, const std::exception_ptr& failure) {
  show_error(this, qt_text(shown_failure(scene, failure).text));
}

}  // namespace tape
