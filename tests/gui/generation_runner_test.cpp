#include "generation_runner.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "failures.h"
#include "gui_support.h"

namespace tape {
namespace {

using gui_testing::BoxSeen;
using gui_testing::close_box;
using gui_testing::loading_windows;
using gui_testing::open_boxes;
using gui_testing::settle;
using gui_testing::take_box;
using gui_testing::wait_for_boxes;

const BoxSeen SUCCESS_BOX{"成功", "码带生成成功,文件已保存至程序目录下Vantrel文件夹"};

// Holds a generation until the test opens it, or until the runner requests stop (then it ends as a stopped
// generation does, recording that it saw the stop).
class Gate {
 public:
  void open() {
    {
      const std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }

  void pass(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    if (!opened_.wait(lock, stop, [this] { return open_; })) {
      saw_stop_ = true;
      throw GenerationStopped();
    }
  }

  [[nodiscard]] bool saw_stop() const { return saw_stop_; }

 private:
  std::mutex mutex_;
  std::condition_variable_any opened_;
  bool open_ = false;  // Guarded by mutex_
  std::atomic<bool> saw_stop_{false};
};

class GenerationRunnerTest : public testing::Test {
 protected:
  GenerationRunnerTest()
      : window_(std::make_unique<QWidget>()),
        runner_(std::make_unique<GenerationRunner>(
            window_.get(), [this](const std::filesystem::path& folder) { finished_.push_back(folder); })) {
    window_->show();
  }

  ~GenerationRunnerTest() override {
    close_window();
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
  }

  // What the main window's destruction does: the runner first, then the window with its dialogs.
  void close_window() {
    runner_.reset();
    window_.reset();
    settle();
  }

  GenerationRunner::Generation through(Gate& gate) {
    return [&gate](std::stop_token stop, JobProgress&) { gate.pass(stop); };
  }

  std::unique_ptr<QWidget> window_;
  std::vector<std::filesystem::path> finished_;  // UI thread only
  std::unique_ptr<GenerationRunner> runner_;
};

TEST_F(GenerationRunnerTest, SuccessClosesTheLoadingWindowShowsTheButtonAndReports) {
  Gate gate;
  runner_->run(through(gate), "out/Vantrel");

  // The loading window is up as soon as run() returns, before the generation ends.
  const std::vector<QWidget*> loading = loading_windows();
  ASSERT_EQ(loading.size(), 1u);
  EXPECT_EQ(loading[0]->parentWidget(), window_.get());
  EXPECT_FALSE(loading[0]->isModal());
  EXPECT_EQ(loading[0]->size(), QSize(300, 100));
  const auto* label = gui_testing::named<QLabel>(loading[0], "loading_label");
  EXPECT_EQ(label->text().toStdString(), "正在生成码带中，请稍等......");
  EXPECT_EQ(label->font().family().toStdString(), "Arial");
  EXPECT_EQ(label->font().pointSize(), 14);
  settle();
  EXPECT_EQ(label->y(), 30);
  EXPECT_TRUE(open_boxes().empty());
  EXPECT_TRUE(finished_.empty());

  gate.open();
  ASSERT_TRUE(wait_for_boxes(1));
  EXPECT_TRUE(loading_windows().empty());
  QMessageBox* box = open_boxes().front();
  EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
  // The button is queued ahead of the box and does not wait for it to close.
  settle();
  EXPECT_EQ(finished_, std::vector<std::filesystem::path>{"out/Vantrel"});
  EXPECT_EQ(close_box(box), SUCCESS_BOX);
}

// A run that lasts shows the share of its job done below the text; a short one never shows the bar.
TEST_F(GenerationRunnerTest, LongRunShowsHowFarItIs) {
  Gate gate;
  runner_->run(
      [&gate](std::stop_token stop, JobProgress& progress) {
        progress.add_work(200);
        progress.add_done(50);
        gate.pass(stop);
      },
      "out");
  ASSERT_EQ(loading_windows().size(), 1u);
  const auto* bar = gui_testing::named<QProgressBar>(loading_windows()[0], "loading_progress");
  EXPECT_TRUE(bar->isHidden());
  EXPECT_TRUE(QTest::qWaitFor([&] { return bar->isVisible() && bar->value() == 25; }, gui_testing::WAIT_MS));
  gate.open();
  EXPECT_EQ(take_box(), SUCCESS_BOX);
}

TEST_F(GenerationRunnerTest, FailureReportsItsMessageAndLeavesTheButtonAlone) {
  const struct {
    const char* name;
    GenerationRunner::Generation generation;
    const char* text;
  } cases[] = {
      {"general failure", [](std::stop_token, JobProgress&) { throw GeneralFailure("缺少码文件 im7.html"); },
       "生成码带时发生错误: 缺少码文件 im7.html"},
      {"other exception", [](std::stop_token, JobProgress&) { throw std::runtime_error("disk full"); },
       "生成码带时发生错误: disk full"},
      {"not an exception", [](std::stop_token, JobProgress&) { throw 7; }, "生成码带时发生错误: 未知错误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    runner_->run(c.generation, "out");
    EXPECT_EQ(take_box(), (BoxSeen{"错误", c.text}));
    EXPECT_TRUE(loading_windows().empty());
  }
  // Every worker has ended once the runner is gone; nothing else was queued or shown.
  runner_.reset();
  settle();
  EXPECT_TRUE(open_boxes().empty());
  EXPECT_TRUE(finished_.empty());
}

// A run that says what it made (a repair piece) shows that in its success box, and its failures as its own
// scene shows them.
TEST_F(GenerationRunnerTest, AReportingRunShowsWhatItMadeAndFailsInItsScene) {
  runner_->run_reporting([](std::stop_token, JobProgress&) { return std::string("码带文件: out/a.html"); },
                         "out", FailureScene::photo_repair);
  EXPECT_EQ(take_box(), (BoxSeen{"成功", "码带文件: out/a.html"}));
  settle();
  EXPECT_EQ(finished_, std::vector<std::filesystem::path>{"out"});
  runner_->run_reporting(
      [](std::stop_token, JobProgress&) -> std::string { throw GeneralFailure("第 7 列读回不对"); }, "out",
      FailureScene::photo_repair);
  EXPECT_EQ(take_box(), (BoxSeen{"错误", "照片修复失败: 第 7 列读回不对"}));
  EXPECT_TRUE(loading_windows().empty());
}

TEST_F(GenerationRunnerTest, LoadingWindowClosedByHandStillEndsInTheResultBox) {
  Gate gate;
  runner_->run(through(gate), "out");
  ASSERT_EQ(loading_windows().size(), 1u);
  loading_windows()[0]->close();
  settle();
  EXPECT_TRUE(loading_windows().empty());

  gate.open();
  EXPECT_EQ(take_box(), SUCCESS_BOX);
  EXPECT_EQ(finished_.size(), 1u);
}

TEST_F(GenerationRunnerTest, OverlappingRunsEachHaveTheirOwnLoadingWindowAndBox) {
  Gate first;
  Gate second;
  runner_->run(through(first), "first");
  runner_->run(through(second), "second");
  EXPECT_EQ(loading_windows().size(), 2u);

  // The later run ends first; its box stays open while the earlier run goes on and ends too.
  second.open();
  ASSERT_TRUE(wait_for_boxes(1));
  EXPECT_EQ(loading_windows().size(), 1u);
  first.open();
  ASSERT_TRUE(wait_for_boxes(2));
  EXPECT_TRUE(loading_windows().empty());
  for (QMessageBox* box : open_boxes()) EXPECT_EQ(close_box(box), SUCCESS_BOX);
  EXPECT_EQ(finished_, (std::vector<std::filesystem::path>{"second", "first"}));
}

TEST_F(GenerationRunnerTest, ClosingTheWindowStopsRunningGenerationsAndShowsNothing) {
  Gate gate;
  runner_->run(through(gate), "out");
  close_window();  // would hang here if the generation were not stopped
  EXPECT_TRUE(gate.saw_stop());
  EXPECT_TRUE(finished_.empty());
}

TEST_F(GenerationRunnerTest, ClosingTheWindowReleasesAWorkerWaitingForItsBox) {
  runner_->run([](std::stop_token, JobProgress&) {}, "out");
  ASSERT_TRUE(wait_for_boxes(1));
  close_window();  // would hang here if the worker still waited for the box
  EXPECT_TRUE(open_boxes().empty());
}

}  // namespace
}  // namespace tape
