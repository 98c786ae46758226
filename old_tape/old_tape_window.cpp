/*
 * Runs both pages of the generator on one set of widgets, with mode_ telling which page shows and
 * sub_tape_ holding the parent range. Opening the sub-tape page turns the entries into sub_tape_,
 * then relabels and empties them; going back refills them from it. Generating and the repair
 * overrides choose between parent and sub-tape from the same two members.
 */
#include "old_tape_window.h"

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QString>

#include "number_text.h"
#include "old_tape_entry.h"
#include "old_tape_family.h"
#include "tape_kinds.h"

namespace tape::old_tape {

OldTapeWindow::OldTapeWindow(AppFolders folders)
    : GeneratorWindow(std::move(folders), QString::fromUtf8(WINDOW_TITLE), 320, 380) {
  add_entries();
  parent_info_ = make_label(this, "parent_info", QString(), 11);
  QPalette info_palette = parent_info_->palette();
  info_palette.setColor(QPalette::WindowText, QColor(QStringLiteral("#444444")));
  parent_info_->setPalette(info_palette);
  // An empty label keeps its line (its font's height at the window's scale), so the page does not jump when
  // the parent range appears.
  btn_generate_ = make_button(this, "btn_generate", QStringLiteral("Click to Generate"), 15);
  btn_sub_ = make_button(this, "btn_sub", QString::fromUtf8(SUB_BUTTON_TEXT), 14);
  btn_back_ = make_button(this, "btn_back", QString::fromUtf8(BACK_BUTTON_TEXT), 14);
  // Hidden at first because mode_ starts as parent; from then on this button and btn_sub_ take
  // turns.
  btn_back_->hide();

  stack().pack(parent_info_, 10, 2);
  stack().pack(btn_generate_, 0, 10);
  stack().pack(btn_sub_, 0, 5);
  stack().pack(btn_back_, 0, 5);
  add_open_folder_button();

  connect(btn_generate_, &QPushButton::clicked, this, &OldTapeWindow::on_generate);
  connect(btn_sub_, &QPushButton::clicked, this, &OldTapeWindow::show_sub_page);
  connect(btn_back_, &QPushButton::clicked, this, &OldTapeWindow::show_parent_page);
}

std::optional<std::pair<double, double>> OldTapeWindow::parent_range() const {
  if (!sub_tape_) return std::nullopt;
  return std::pair{sub_tape_->parent_start(), sub_tape_->parent_end()};
}

void OldTapeWindow::on_generate() {
  // sub_tape_ outlives the sub-tape page, so mode_ has to be tested too: without it, generating
  // after going back would still cut from the old parent.
  if (mode_ == Mode::sub && sub_tape_) {
    generate(sub_tape_);
  } else {
    generate(std::make_shared<ParentTape>());
  }
}

std::shared_ptr<const TapeFamily> OldTapeWindow::repair_kind() const { return family(); }

TapeHint OldTapeWindow::repair_hint(const ParentTexts& entries) const {
  return parent_entries_hint(entries.start, entries.end, kinds::every_tape_family());
}

std::optional<ParentTexts> OldTapeWindow::repair_parent() const {
  // On this page the entries hold the stretch, so the parent has to come from sub_tape_.
  if (mode_ == Mode::sub && sub_tape_) {
    return ParentTexts{shortest_text(sub_tape_->parent_start()), shortest_text(sub_tape_->parent_end())};
  }
  return ParentTexts{entry_start()->text().toStdString(), entry_end()->text().toStdString()};
}

void OldTapeWindow::show_sub_page() {
  try {
    // Comes before any change to the page: when this throws, mode_, the widgets and an earlier
    // sub_tape_ all stay as they were.
    sub_tape_ = sub_tape_of(entry_start()->text().toStdString(), entry_end()->text().toStdString());
  } catch (...) {
    show_failure(FailureScene::parent_entries, std::current_exception());
    return;
  }
  mode_ = Mode::sub;
  label_start()->setText(QString::fromUtf8(SUB_START_TEXT));
  label_end()->setText(QString::fromUtf8(SUB_END_TEXT));
  parent_info_->setText(qt_text(parent_info_text(sub_tape_->parent_start(), sub_tape_->parent_end())));
  entry_start()->clear();
  entry_end()->clear();
  btn_sub_->hide();
  // The open-folder button is put last again afterwards, so that call must follow this move.
  stack().move_to_bottom(btn_back_);
  btn_back_->show();
  keep_open_folder_button_at_bottom();
}

void OldTapeWindow::show_parent_page() {
  mode_ = Mode::parent;
  label_start()->setText(QString::fromUtf8(START_ENTRY_TEXT));
  label_end()->setText(QString::fromUtf8(END_ENTRY_TEXT));
  parent_info_->clear();
  entry_start()->clear();
  entry_end()->clear();
  // With a parent of 0 to 20 and a stretch of 5 to 10 typed, going back drops 5 and 10 and shows 0
  // and 20. Without a parent the entries stay empty.
  if (sub_tape_) {
    entry_start()->setText(qt_text(shortest_text(sub_tape_->parent_start())));
    entry_end()->setText(qt_text(shortest_text(sub_tape_->parent_end())));
  }
  btn_back_->hide();
  stack().move_to_bottom(btn_sub_);
  btn_sub_->show();
  keep_open_folder_button_at_bottom();
}

}  // namespace tape::old_tape
