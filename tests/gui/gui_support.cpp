/*
 * Finds and drives the windows of the running QApplication. Message boxes and loading windows are
 * found by scanning the top-level widgets, so a test needs no pointer from the code that opens
 * them, and the waits repeat that scan while events run, for up to WAIT_MS. Closing a box and
 * reading a stack go through settle, so that work already posted is done before a test looks at
 * the result.
 */
#include "gui_support.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include "generation_runner.h"

namespace tape::gui_testing {

void PrintTo(const BoxSeen& box, std::ostream* out) {
  *out << "{\"" << box.title << "\", \"" << box.text << "\"}";
}

void settle() {
  QCoreApplication::sendPostedEvents();
  // Without an event loop running around the test body, the plain call above leaves deferred
  // deletions queued. They have to be asked for by type, or closed windows would still be listed
  // as top-level widgets.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

std::vector<QMessageBox*> open_boxes() {
  std::vector<QMessageBox*> boxes;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) boxes.push_back(box);
  }
  return boxes;
}

bool wait_for_boxes(std::size_t count) {
  return QTest::qWaitFor([count] { return open_boxes().size() >= count; }, WAIT_MS);
}

BoxSeen close_box(QMessageBox* box) {
  // Read before the click: a box that deletes itself on closing is gone after settle, so callers
  // must not use the pointer again either.
  BoxSeen seen{box->windowTitle().toStdString(), box->text().toStdString()};
  box->button(QMessageBox::Ok)->click();
  settle();
  return seen;
}

BoxSeen take_box() {
  if (!wait_for_boxes(1)) return {};
  return close_box(open_boxes().front());
}

std::vector<QWidget*> loading_windows() {
  std::vector<QWidget*> windows;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && widget->windowTitle() == QString::fromUtf8(LOADING_TITLE))
      windows.push_back(widget);
  }
  return windows;
}

bool wait_for_no_loading_window() {
  return QTest::qWaitFor([] { return loading_windows().empty(); }, WAIT_MS);
}

void enter(const QWidget* window, const std::string& start, const std::string& end) {
  named<QLineEdit>(window, "entry_start")->setText(QString::fromStdString(start));
  named<QLineEdit>(window, "entry_end")->setText(QString::fromStdString(end));
}

void click(const QWidget* window, const char* button) {
  QTest::mouseClick(named<QPushButton>(window, button), Qt::LeftButton);
}

std::string text_of(const QWidget* window, const char* name) {
  QWidget* widget = named<QWidget>(window, name);
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text().toStdString();
  if (auto* entry = qobject_cast<QLineEdit*>(widget)) return entry->text().toStdString();
  throw std::runtime_error(std::string(name) + " holds no text");
}

std::vector<std::string> stack_order(QWidget* window) {
  // Pending layout requests have to run first, since the order below comes from each widget's y().
  settle();
  std::vector<QWidget*> shown;
  for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // The footer (the repair button and the print-file choice) stands below the stack, at the window's bottom
    // edge.
    if (child->objectName() == QStringLiteral("footer")) continue;
    // Dialogs parented to the window are direct children too, and isWindow leaves them out.
    if (!child->isWindow() && child->isVisibleTo(window)) shown.push_back(child);
  }
  std::sort(shown.begin(), shown.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
  std::vector<std::string> names;
  for (QWidget* widget : shown) names.push_back(widget->objectName().toStdString());
  return names;
}

// Qt calls the slot by its name at run time, so renaming open() would still compile but catch
// nothing.
OpenedUrls::OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }

OpenedUrls::~OpenedUrls() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

void OpenedUrls::open(const QUrl& url) { urls_.push_back(url); }

}  // namespace tape::gui_testing
