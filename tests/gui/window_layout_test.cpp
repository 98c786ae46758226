// Both main windows as they first open: title, size, and the stack of widgets with texts, fonts and padding.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../support/code_folder.h"
#include "app_folders.h"
#include "gui_support.h"
#include "new_tape_window.h"
#include "old_tape_window.h"

namespace tape {
namespace {

using gui_testing::named;

struct Row {
  const char* name;
  const char* text;  // of a label or button; entries start empty
  int points;        // Arial
  int gap_above;     // pixels between this widget and the one above (or the window's top)
};

struct WindowCase {
  const char* kind;
  std::function<std::unique_ptr<QWidget>(const AppFolders&)> make;
  const char* title;
  QSize size;
  std::vector<Row> shown;  // top to bottom
  std::vector<Row> hidden;
};

std::string text_or_empty(const QWidget* widget) {
  if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text().toStdString();
  if (auto* button = qobject_cast<const QPushButton*>(widget)) return button->text().toStdString();
  return qobject_cast<const QLineEdit*>(widget)->text().toStdString();
}

TEST(WindowLayout, OpensWithItsTitleSizeAndStack) {
  const WindowCase cases[] = {
      {"old tape",
       [](const AppFolders& folders) { return std::make_unique<old_tape::OldTapeWindow>(folders); },
       "旧码带生成器",
       {320, 380},
       {{"label_start", "请输入码带起点(m):", 14, 5},
        {"entry_start", "", 14, 10},
        {"label_end", "请输入码带终点(m):", 14, 10},
        {"entry_end", "", 14, 10},
        {"parent_info", "", 11, 7},
        {"btn_generate", "Click to Generate", 15, 12},
        {"btn_sub", "生成子码带", 14, 15}},
       {{"btn_back", "返回", 14, 0}, {"btn_open", "打开生成文件夹", 14, 0}}},
      {"new tape",
       [](const AppFolders& folders) { return std::make_unique<new_tape::NewTapeWindow>(folders); },
       "新码带生成器",
       {300, 300},
       {{"label_start", "请输入码带起点(m):", 14, 5},
        {"entry_start", "", 14, 10},
        {"label_end", "请输入码带终点(m):", 14, 10},
        {"entry_end", "", 14, 10},
        {"btn_generate", "Click to Generate", 15, 25}},
       {{"btn_open", "打开生成文件夹", 14, 0}}},
  };
  const testing_support::TempFolder app_dir("window_layout");
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::unique_ptr<QWidget> window = c.make(folders_beside(app_dir.path()));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(window->windowTitle().toStdString(), c.title);
    EXPECT_EQ(window->size(), c.size);

    std::vector<std::string> order;
    for (const Row& row : c.shown) order.push_back(row.name);
    EXPECT_EQ(gui_testing::stack_order(window.get()), order);

    int previous_bottom = -1;
    for (const Row& row : c.shown) {
      SCOPED_TRACE(row.name);
      const QWidget* widget = named<QWidget>(window.get(), row.name);
      EXPECT_EQ(text_or_empty(widget), row.text);
      EXPECT_EQ(widget->font().family().toStdString(), "Arial");
      EXPECT_EQ(widget->font().pointSize(), row.points);
      EXPECT_EQ(widget->y() - previous_bottom - 1, row.gap_above);
      // Centred across the window.
      EXPECT_LE(std::abs(widget->x() + widget->width() / 2 - window->width() / 2), 1);
      previous_bottom = widget->geometry().bottom();
    }
    for (const Row& row : c.hidden) {
      SCOPED_TRACE(row.name);
      const QWidget* widget = named<QWidget>(window.get(), row.name);
      EXPECT_TRUE(widget->isHidden());
      EXPECT_EQ(text_or_empty(widget), row.text);
      EXPECT_EQ(widget->font().pointSize(), row.points);
    }

    // Entries hold ten digits, and not many more.
    for (const char* entry : {"entry_start", "entry_end"}) {
      const auto* field = named<QLineEdit>(window.get(), entry);
      const QFontMetrics metrics(field->font());
      EXPECT_GE(field->width(), metrics.horizontalAdvance(QStringLiteral("0000000000"))) << entry;
      EXPECT_LT(field->width(), metrics.horizontalAdvance(QStringLiteral("0000000000000"))) << entry;
    }
  }
  const old_tape::OldTapeWindow old_window(folders_beside(app_dir.path()));
  EXPECT_EQ(named<QLabel>(&old_window, "parent_info")->palette().color(QPalette::WindowText),
            QColor("#444444"));
}

}  // namespace
}  // namespace tape
