// Both main windows and their repair pages as a user first sees them: the title, the texts of the stack in
// their order, and every widget whole inside the window, its text not cut, none covering another.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../support/code_folder.h"
#include "app_folders.h"
#include "gui_support.h"
#include "new_tape_window.h"
#include "old_tape_window.h"
#include "photo_repair_page.h"

namespace tape {
namespace {

using gui_testing::named;

struct WindowCase {
  const char* kind;
  std::function<std::unique_ptr<QWidget>(const AppFolders&)> make;
  const char* title;
  // The stack's widgets shown top to bottom, with their texts (entries start empty).
  std::vector<std::pair<std::string, std::string>> shown;
};

std::string shown_text(const QWidget* widget) {
  if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text().toStdString();
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text().toStdString();
  if (auto* entry = qobject_cast<const QLineEdit*>(widget)) return entry->text().toStdString();
  return {};
}

// Whether a widget's text fits inside it as drawn.
bool text_fits(const QWidget* widget) {
  const QString text = QString::fromStdString(shown_text(widget));
  if (text.isEmpty()) return true;
  return QFontMetrics(widget->font()).horizontalAdvance(text) <= widget->contentsRect().width();
}

// Every visible widget of `window` lies whole inside it, shows its whole text, and covers no other; there are
// at least `at_least` of them.
void expect_whole_and_apart(QWidget* window, std::size_t at_least) {
  std::vector<const QWidget*> visible;
  for (const QWidget* widget : window->findChildren<QWidget*>()) {
    if (widget->isVisibleTo(window) && !widget->isWindow() && widget->window() == window &&
        (qobject_cast<const QLabel*>(widget) || qobject_cast<const QAbstractButton*>(widget) ||
         qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget))) {
      visible.push_back(widget);
    }
  }
  ASSERT_GE(visible.size(), at_least);
  for (const QWidget* widget : visible) {
    SCOPED_TRACE(widget->objectName().toStdString());
    const QRect on_window(widget->mapTo(window, QPoint(0, 0)), widget->size());
    EXPECT_TRUE(window->rect().contains(on_window)) << on_window.x() << "," << on_window.y();
    EXPECT_TRUE(text_fits(widget)) << shown_text(widget);
    for (const QWidget* other : visible) {
      if (other == widget || other->isAncestorOf(widget) || widget->isAncestorOf(other)) continue;
      const QRect other_on_window(other->mapTo(window, QPoint(0, 0)), other->size());
      EXPECT_FALSE(on_window.intersects(other_on_window)) << other->objectName().toStdString();
    }
  }
}

TEST(WindowLayout, ShowsItsTextsInOrderAndNothingClipped) {
  const WindowCase cases[] = {
      {"old tape",
       [](const AppFolders& folders) { return std::make_unique<old_tape::OldTapeWindow>(folders); },
       "旧码带生成器",
       {{"label_start", "请输入码带起点(m):"},
        {"entry_start", ""},
        {"label_end", "请输入码带终点(m):"},
        {"entry_end", ""},
        {"parent_info", ""},
        {"btn_generate", "Click to Generate"},
        {"btn_sub", "生成子码带"}}},
      {"new tape",
       [](const AppFolders& folders) { return std::make_unique<new_tape::NewTapeWindow>(folders); },
       "新码带生成器",
       {{"label_start", "请输入码带起点(m):"},
        {"entry_start", ""},
        {"label_end", "请输入码带终点(m):"},
        {"entry_end", ""},
        {"btn_generate", "Click to Generate"}}},
  };
  const testing_support::TempFolder app_dir("window_layout");
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::unique_ptr<QWidget> window = c.make(folders_beside(app_dir.path()));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(window->windowTitle().toStdString(), c.title);

    std::vector<std::string> order;
    for (const auto& [name, text] : c.shown) {
      order.push_back(name);
      EXPECT_EQ(shown_text(named<QWidget>(window.get(), name.c_str())), text) << name;
    }
    EXPECT_EQ(gui_testing::stack_order(window.get()), order);
    EXPECT_TRUE(named<QWidget>(window.get(), "btn_open")->isHidden());

    // Below the stack, the way to the repair page.
    EXPECT_EQ(shown_text(named<QWidget>(window.get(), "btn_repair")), "照片修复");
    expect_whole_and_apart(window.get(), c.shown.size() + 1);

    // Entries show ten digits whole.
    for (const char* entry : {"entry_start", "entry_end"}) {
      const auto* field = named<QLineEdit>(window.get(), entry);
      const QFontMetrics metrics(field->font());
      EXPECT_GE(field->width(), metrics.horizontalAdvance(QStringLiteral("0000000000"))) << entry;
    }
  }
}

// Both windows' pages; the old-tape window's has parent entries of its own. Each fits a 1366 x 768 screen:
// about 728 px between the task bar and the top, less the title bar.
TEST(WindowLayout, TheRepairPageShowsItsTextsFitsTheScreenAndNothingIsClipped) {
  const std::vector<std::pair<std::string, std::string>> common = {
      {"btn_photos", "选择照片..."},    {"label_drop", "或把照片拖到这里"},
      {"btn_fit", "适应窗口"},          {"label_piece_start", "修复片起点(m):"},
      {"entry_piece_start", ""},        {"label_piece_end", "修复片终点(m):"},
      {"entry_piece_end", ""},          {"label_print", "打印文件:"},
      {"btn_make_piece", "生成修复片"},
  };
  const struct {
    std::function<std::unique_ptr<GeneratorWindow>(const AppFolders&)> make;
    std::vector<std::pair<std::string, std::string>> own;
  } windows[] = {
      {[](const AppFolders& folders) { return std::make_unique<old_tape::OldTapeWindow>(folders); },
       {{"label_parent_start", "母码带起点(m):"},
        {"entry_parent_start", ""},
        {"label_parent_end", "母码带终点(m):"},
        {"entry_parent_end", ""},
        {"hint_info", "未给出母码带：在所有码本中查找"}}},
      {[](const AppFolders& folders) { return std::make_unique<new_tape::NewTapeWindow>(folders); },
       {{"hint_info", "按新码带（码本 700）"}}},
  };
  const QSize screen(1366, 728 - 32);
  const testing_support::TempFolder app_dir("window_layout_repair");
  for (const auto& w : windows) {
    const std::unique_ptr<GeneratorWindow> window = w.make(folders_beside(app_dir.path()));
    SCOPED_TRACE(window->windowTitle().toStdString());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    gui_testing::click(window.get(), "btn_repair");
    QWidget* page = window->repair_page();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    EXPECT_EQ(page->windowTitle().toStdString(), "照片修复");
    std::vector<std::pair<std::string, std::string>> shown = common;
    shown.insert(shown.end(), w.own.begin(), w.own.end());
    for (const auto& [name, text] : shown) {
      EXPECT_EQ(shown_text(named<QWidget>(page, name.c_str())), text) << name;
    }
    EXPECT_EQ(named<QComboBox>(page, "combo_print")->currentText().toStdString(), "A4");
    EXPECT_TRUE(named<QWidget>(page, "combo_photo")->isHidden());
    expect_whole_and_apart(page, shown.size());
    // Nothing to make a piece of until photos are placed.
    EXPECT_FALSE(named<QWidget>(page, "btn_make_piece")->isEnabled());
    EXPECT_LE(page->width(), screen.width());
    EXPECT_LE(page->height(), screen.height());
    EXPECT_LE(page->minimumSizeHint().width(), screen.width());
    EXPECT_LE(page->minimumSizeHint().height(), screen.height());
  }
  // The new-tape window's page has no parent entries.
  const std::unique_ptr<GeneratorWindow> window = windows[1].make(folders_beside(app_dir.path()));
  window->on_repair();
  EXPECT_EQ(window->repair_page()->findChild<QWidget*>(QStringLiteral("entry_parent_start")), nullptr);
}

}  // namespace
}  // namespace tape
