// Helpers of the GUI tests: enter texts and click named widgets, wait for, read and close the message boxes
// and loading windows that runs open, read a window's stack from top to bottom, and catch what the desktop
// would be asked to open.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QObject>
#include <QSettings>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "../support/code_folder.h"
#include "app_folders.h"

class QMessageBox;

namespace tape::gui_testing {

// Waits end this early only when something is broken.
inline constexpr int WAIT_MS = 60000;

struct BoxSeen {
  std::string title;
  std::string text;
  bool operator==(const BoxSeen&) const = default;
};
void PrintTo(const BoxSeen& box, std::ostream* out);

// Runs the events already posted: queued calls, layout requests, deferred deletions.
void settle();

// The message boxes on screen.
[[nodiscard]] std::vector<QMessageBox*> open_boxes();

// Waits until at least `count` boxes are on screen; false when they do not come.
[[nodiscard]] bool wait_for_boxes(std::size_t count);

// Reads a box and presses its OK button.
BoxSeen close_box(QMessageBox* box);

// Waits for a box, reads it and presses OK; an empty BoxSeen when none comes.
[[nodiscard]] BoxSeen take_box();

// The loading windows on screen.
[[nodiscard]] std::vector<QWidget*> loading_windows();

// Waits until no loading window is on screen.
[[nodiscard]] bool wait_for_no_loading_window();

// The child of `window` named `name`; throws (failing the test) when there is none.
template <typename T>
T* named(const QWidget* window, const char* name) {
  T* widget = window->findChild<T*>(QString::fromUtf8(name));
  if (!widget) throw std::runtime_error(std::string("no widget named ") + name);
  return widget;
}

// Types into entry_start and entry_end.
void enter(const QWidget* window, const std::string& start, const std::string& end);

// Clicks the named button with the mouse.
void click(const QWidget* window, const char* button);

// Text of the named label or entry.
[[nodiscard]] std::string text_of(const QWidget* window, const char* name);

// Object names of the widgets shown in the window's stack, top to bottom; the footer below the stack (the
// repair button and the print-file choice) is not one of them.
[[nodiscard]] std::vector<std::string> stack_order(QWidget* window);

// A program folder (code_ims and Vantrel beside an imagined executable, neither made yet) and a main window
// of type Window for it, built and shown on first use. The window must be gone, with every window it opened,
// once the test ends.
template <typename Window>
class WindowTest : public testing::Test {
 protected:
  // Each test starts from settings as a first run finds them.
  explicit WindowTest(const std::string& folder_name)
      : app_dir_(folder_name), folders_(folders_beside(app_dir_.path())) {
    QSettings().clear();
  }

  ~WindowTest() override {
    window_.reset();
    settle();
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
  }

  Window* window() {
    if (!window_) {
      window_ = std::make_unique<Window>(folders_);
      window_->show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    return window_.get();
  }

  // Types the entries and clicks Generate.
  void click_generate(const std::string& start, const std::string& end) {
    enter(window(), start, end);
    click(window(), "btn_generate");
  }

  testing_support::TempFolder app_dir_;
  AppFolders folders_;
  std::unique_ptr<Window> window_;
};

// While it lives, local files handed to QDesktopServices::openUrl come here instead of to a file manager.
class OpenedUrls : public QObject {
  Q_OBJECT

 public:
  OpenedUrls();
  ~OpenedUrls() override;
  [[nodiscard]] const std::vector<QUrl>& urls() const { return urls_; }

 public Q_SLOTS:
  void open(const QUrl& url);

 private:
  std::vector<QUrl> urls_;
};

}  // namespace tape::gui_testing
