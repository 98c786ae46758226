#include "old_tape_window.h"

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QString>

#include "failures.h"
#include "number_text.h"
#include "old_tape_generation.h"
#include "old_tape_plan.h"
#include "old_tape_range.h"

namespace tape::old_tape {

namespace {

QString text_of(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

OldTapeWindow::OldTapeWindow(AppFolders folders)
    : GeneratorWindow(QString::fromUtf8(WINDOW_TITLE), 320, 380), folders_(std::move(folders)) {
  label_start_ = make_label(this, "label_start", QString::fromUtf8(PARENT_START_TEXT), 14);
  entry_start_ = make_entry(this, "entry_start", 14, 10);
  label_end_ = make_label(this, "label_end", QString::fromUtf8(PARENT_END_TEXT), 14);
  entry_end_ = make_entry(this, "entry_end", 14, 10);
  parent_info_ = make_label(this, "parent_info", QString(), 11);
  QPalette info_palette = parent_info_->palette();
  info_palette.setColor(QPalette::WindowText, QColor(QStringLiteral("#444444")));
  parent_info_->setPalette(info_palette);
  // Keeps its line while empty, so the page does not jump when the parent range appears.
  parent_info_->setMinimumHeight(parent_info_->fontMetrics().height());
  btn_generate_ = make_button(this, "btn_generate", QStringLiteral("Click to Generate"), 15);
  btn_sub_ = make_button(this, "btn_sub", QString::fromUtf8("生成子码带"), 14);
  btn_back_ = make_button(this, "btn_back", QString::fromUtf8("返回"), 14);
  btn_back_->hide();

  stack().pack(label_start_, 10, 5);
  stack().pack(entry_start_, 10, 5);
  stack().pack(label_end_, 10, 5);
  stack().pack(entry_end_, 10, 5);
  stack().pack(parent_info_, 10, 2);
  stack().pack(btn_generate_, 0, 10);
  stack().pack(btn_sub_, 0, 5);
  stack().pack(btn_back_, 0, 5);
  add_open_folder_button();

  connect(btn_generate_, &QPushButton::clicked, this, &OldTapeWindow::on_generate);
  connect(btn_sub_, &QPushButton::clicked, this, &OldTapeWindow::show_sub_page);
  connect(btn_back_, &QPushButton::clicked, this, &OldTapeWindow::show_parent_page);
}

void OldTapeWindow::on_generate() {
  try {
    const std::string start = entry_start_->text().toStdString();
    const std::string end = entry_end_->text().toStdString();
    if (mode_ == Mode::sub && parent_range_) {
      start_generate(plan_sub_tape(start, end, parent_range_->first, parent_range_->second, folders_));
    } else {
      start_generate(plan_parent_tape(start, end, folders_));
    }
  } catch (const InvalidInput& e) {
    show_error(this, QString::fromUtf8(INVALID_INPUT_PREFIX) + text_of(e.what()));
  } catch (const std::exception& e) {
    show_error(this, QString::fromUtf8(GENERAL_FAILURE_PREFIX) + text_of(e.what()));
  }
}

void OldTapeWindow::start_generate(const GenerationJob& job) {
  run_generation([output = job.output_file, request = job.request, code_folder = folders_.code_folder](
                     std::stop_token stop) { create_html_with_qrcodes(output, request, code_folder, stop); },
                 job.output_folder);
}

void OldTapeWindow::show_sub_page() {
  try {
    parent_range_ = _parse_range(entry_start_->text().toStdString(), entry_end_->text().toStdString());
  } catch (const InvalidInput& e) {
    show_error(this, QString::fromUtf8(NO_PARENT_PREFIX) + text_of(e.what()));
    return;
  } catch (const std::exception& e) {
    show_error(this, QString::fromUtf8(GENERAL_FAILURE_PREFIX) + text_of(e.what()));
    return;
  }
  mode_ = Mode::sub;
  label_start_->setText(QString::fromUtf8(SUB_START_TEXT));
  label_end_->setText(QString::fromUtf8(SUB_END_TEXT));
  parent_info_->setText(text_of(parent_info_text(parent_range_->first, parent_range_->second)));
  entry_start_->clear();
  entry_end_->clear();
  btn_sub_->hide();
  stack().move_to_bottom(btn_back_);
  btn_back_->show();
  keep_open_folder_button_at_bottom();
}

void OldTapeWindow::show_parent_page() {
  mode_ = Mode::parent;
  label_start_->setText(QString::fromUtf8(PARENT_START_TEXT));
  label_end_->setText(QString::fromUtf8(PARENT_END_TEXT));
  parent_info_->clear();
  entry_start_->clear();
  entry_end_->clear();
  if (parent_range_) {
    entry_start_->setText(text_of(shortest_text(parent_range_->first)));
    entry_end_->setText(text_of(shortest_text(parent_range_->second)));
  }
  btn_back_->hide();
  stack().move_to_bottom(btn_sub_);
  btn_sub_->show();
  keep_open_folder_button_at_bottom();
}

}  // namespace tape::old_tape
