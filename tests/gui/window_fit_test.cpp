// Every window of both programs opens whole within its screen's available area at the screen and scale of
// the run (CMakeLists runs this program on a 1366 x 768 and a 1920 x 1080 screen, each less its task bar, at
// 100, 125 and 150 %): both main windows (the old-tape one on both its pages, with the roll's entries shown),
// both repair pages (opened and maximised), a loading window and the boxes, the longest texts included. Each
// lies inside the screen with a frame as Windows draws it (WINDOW_FRAME_ALLOWANCE), every control inside it
// and at its full height, and on the repair page the photo view takes the room that is left.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "../support/code_folder.h"
#include "app_folders.h"
#include "generation_runner.h"
#include "gui_support.h"
#include "new_tape_window.h"
#include "old_tape_window.h"
#include "photo_repair_page.h"
#include "photo_view.h"
#include "screen_fit.h"
#include "widgets.h"

namespace tape {
namespace {

using gui_testing::named;
using gui_testing::settle;

QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// The room a window's contents have on this screen.
QSize room() { return available().marginsRemoved(WINDOW_FRAME_ALLOWANCE).size(); }

std::string text(const QRect& rect) {
  return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " + std::to_string(rect.width()) +
         "x" + std::to_string(rect.height());
}

enum class Shown { normal, maximised };

// `window` with its frame lies within the screen's available area (maximised, its contents do: Windows puts a
// maximised window's borders past the screen's edges); each control it shows lies inside it at no less than
// the height it needs.
void expect_fits(QWidget* window, Shown shown = Shown::normal) {
  settle();
  const QRect outer =
      shown == Shown::normal ? window->geometry().marginsAdded(frame_of(window)) : window->geometry();
  EXPECT_TRUE(available().contains(outer)) << text(outer) << " on " << text(available());
  int controls = 0;
  for (const QWidget* widget : window->findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(window) || widget->isWindow() || widget->window() != window) continue;
    if (!qobject_cast<const QAbstractButton*>(widget) && !qobject_cast<const QLineEdit*>(widget) &&
        !qobject_cast<const QComboBox*>(widget) && !qobject_cast<const QLabel*>(widget)) {
      continue;
    }
    // Qt's own parts of a control (a spin box's entry) are sized by that control.
    if (widget->objectName().startsWith(QStringLiteral("qt_"))) continue;
    ++controls;
    SCOPED_TRACE(widget->objectName().toStdString());
    const QRect on_window(widget->mapTo(window, QPoint(0, 0)), widget->size());
    EXPECT_TRUE(window->rect().contains(on_window)) << text(on_window) << " in " << text(window->rect());
    EXPECT_GE(widget->height(), widget->minimumSizeHint().height());
  }
  EXPECT_GT(controls, 0);
}

struct MainWindowCase {
  const char* kind;
  std::function<std::unique_ptr<GeneratorWindow>(const AppFolders&)> make;
};

const MainWindowCase MAIN_WINDOWS[] = {
    {"old tape", [](const AppFolders& f) { return std::make_unique<old_tape::OldTapeWindow>(f); }},
    {"new tape", [](const AppFolders& f) { return std::make_unique<new_tape::NewTapeWindow>(f); }},
};

// Chooses the roll in every print-file choice of `window`, which shows its two entries.
void choose_roll(QWidget* window) {
  for (QComboBox* combo : window->findChildren<QComboBox*>(QStringLiteral("combo_print"))) {
    combo->setCurrentIndex(combo->count() - 1);
  }
}

// The run has the scale it was started for (TAPE_SCREEN_SCALE, where given): under Wine, the DPI of its
// prefix.
TEST(Screen, HasTheScaleOfTheRun) {
  const QString scale = qEnvironmentVariable("TAPE_SCREEN_SCALE");
  if (scale.isEmpty()) GTEST_SKIP() << "no scale given";
  EXPECT_NEAR(QGuiApplication::primaryScreen()->devicePixelRatio(), scale.toDouble(), 0.01);
}

class WindowFit : public testing::Test {
 protected:
  WindowFit() : app_dir_("window_fit"), folders_(folders_beside(app_dir_.path())) {}
  ~WindowFit() override { settle(); }

  // A main window as the program opens it.
  std::unique_ptr<GeneratorWindow> open(const MainWindowCase& c) {
    std::unique_ptr<GeneratorWindow> window = c.make(folders_);
    show_on_screen(window.get(), window->size());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
  }

  testing_support::TempFolder app_dir_;
  AppFolders folders_;
};

TEST_F(WindowFit, MainWindowsOnEveryPage) {
  for (const MainWindowCase& c : MAIN_WINDOWS) {
    SCOPED_TRACE(c.kind);
    const std::unique_ptr<GeneratorWindow> window = open(c);
    expect_fits(window.get());
    choose_roll(window.get());
    expect_fits(window.get());
  }
  const std::unique_ptr<GeneratorWindow> old_window = open(MAIN_WINDOWS[0]);
  gui_testing::enter(old_window.get(), "0", "20");
  gui_testing::click(old_window.get(), "btn_sub");
  ASSERT_TRUE(named<QWidget>(old_window.get(), "btn_back")->isVisible());
  choose_roll(old_window.get());
  expect_fits(old_window.get());
}

TEST_F(WindowFit, RepairPagesGiveThePhotoWhatRoomIsLeft) {
  for (const MainWindowCase& c : MAIN_WINDOWS) {
    SCOPED_TRACE(c.kind);
    const std::unique_ptr<GeneratorWindow> window = open(c);
    window->on_repair();
    QWidget* page = window->repair_page();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    choose_roll(page);
    expect_fits(page);
    // As large as it asks where there is room, else all the room there is.
    EXPECT_EQ(page->width(), std::min(PAGE_WIDTH, room().width()));
    EXPECT_EQ(page->height(), std::min(PAGE_HEIGHT, room().height()));
    EXPECT_GE(page->findChild<PhotoView*>()->height(), PHOTO_VIEW_MIN_HEIGHT);

    // Maximised, it still needs no more than the screen has.
    EXPECT_LE(page->minimumSizeHint().width(), room().width());
    EXPECT_LE(page->minimumSizeHint().height(), room().height());
    page->showMaximized();
    expect_fits(page, Shown::maximised);
    page->close();
  }
}

TEST_F(WindowFit, LoadingWindowAndBoxes) {
  const std::unique_ptr<GeneratorWindow> window = open(MAIN_WINDOWS[0]);
  // A path past 260 characters in a failure, and the many lines of a repair piece's report.
  std::string deep_folder = "C:\\Users\\技术员\\Documents\\码带";
  while (deep_folder.size() < 300) deep_folder += "\\修复记录 2024-05-17 第三车间";
  const std::string failure =
      "生成码带时发生错误: 无法创建文件 " + deep_folder + "\\0.0_20.0.html: 文件或文件夹不存在";
  std::string report = "修复片: 第 235006 列至第 235011 列（4700.12–4700.24 m，6 列）";
  for (const char* line : {"读回校验: 打印文件的 6 列与修复片一致", "html 文件已保存至 ", "pdf 文件已保存至 ",
                           "在铺设的码带上于 4700.12 m 处（第 235005 列与第 235006 列之间）切开",
                           "并于 4700.24 m 处（第 235011 列与第 235012 列之间）切开"}) {
    report.append("\n").append(line);
    if (report.back() == ' ') report.append(deep_folder).append("\\4700.12_4700.24.html");
  }

  std::atomic<bool> release{false};
  GenerationRunner runner(window.get(), [](const std::filesystem::path&) {});
  runner.run_reporting(
      [&release, report](std::stop_token stop, JobProgress&) {
        while (!release && !stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return report;
      },
      app_dir_.path(), FailureScene::photo_repair);
  ASSERT_EQ(gui_testing::loading_windows().size(), 1U);
  {
    SCOPED_TRACE("loading window");
    expect_fits(gui_testing::loading_windows().front());
  }
  release = true;
  ASSERT_TRUE(gui_testing::wait_for_boxes(1));
  {
    SCOPED_TRACE("the report of a repair piece");
    QMessageBox* box = gui_testing::open_boxes().front();
    expect_fits(box);
    gui_testing::close_box(box);
  }

  show_error(window.get(), qt_text(failure));
  ask(window.get(), QStringLiteral("修复片很长"), qt_text(report), [] {});
  for (QMessageBox* box : gui_testing::open_boxes()) {
    SCOPED_TRACE(box->text().left(20).toStdString());
    expect_fits(box);
    box->close();
  }
}

}  // namespace
}  // namespace tape
