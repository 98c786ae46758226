// The widgets and layout both main windows and the runner share: Arial labels, entries and buttons, a centred
// vertical stack of padded widgets, and message boxes that never block the UI loop. UI thread only.
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "failure_text.h"
#include "gui_text.h"

class QFont;
class QLabel;
class QLayoutItem;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace tape {

// Arial at `points` points.
[[nodiscard]] QFont arial(int points);

// Children of `parent` in Arial at `points`, named `name` (their object name, by which tests find them).
QLabel* make_label(QWidget* parent, const char* name, const QString& text, int points);
// An entry field wide enough for `characters` digits.
QLineEdit* make_entry(QWidget* parent, const char* name, int points, int characters);
QPushButton* make_button(QWidget* parent, const char* name, const QString& text, int points);

// UTF-8 text as Qt text.
[[nodiscard]] QString qt_text(const std::string& utf8);

enum class BoxKind { error, information };

// Shows an application-modal box with one OK button and returns at once; the box deletes itself when closed.
// Callers that must learn when it closes connect to its finished signal.
QMessageBox* show_message_box(QWidget* parent, BoxKind kind, const QString& title, const QString& text);

// An error box titled "错误".
void show_error(QWidget* parent, const QString& text);

// Inside a catch block: the failure being handled as `scene` shows it, for a box or a label.
[[nodiscard]] QString current_failure_text(FailureScene scene);

// Inside a catch block: the failure being handled in an error box over `parent`, as `scene` shows it.
void show_current_failure(QWidget* parent, FailureScene scene);

// Shows an application-modal question with Qt's Yes and No buttons (No the default) and returns at once, as
// show_message_box does; `on_yes` runs once Yes closes it.
QMessageBox* ask(QWidget* parent, const QString& title, const QString& text, std::function<void()> on_yes);

// Widgets stacked from the top down, each centred across the width with padding outside it. A hidden widget
// keeps its place in the stack but takes no room.
class WidgetStack {
 public:
  // Installs the stack as the layout of `owner`.
  explicit WidgetStack(QWidget* owner);

  // Appends `widget` at the bottom of the stack.
  void pack(QWidget* widget, int pad_x, int pad_y);

  // Moves a packed widget below every other, with the padding it was packed with. REQUIRES: `widget` was
  // packed.
  void move_to_bottom(QWidget* widget);

  // Puts `widget` below the stack, at the owner's bottom edge, across its whole width.
  void set_footer(QWidget* widget);

 private:
  // Where a widget packed last goes: before the spare height below the stack.
  [[nodiscard]] int end_of_stack() const;

  QVBoxLayout* layout_;  // owned by the owner widget
  QLayoutItem* spare_;   // the stretch below the stack, owned by layout_
};

}  // namespace tape
