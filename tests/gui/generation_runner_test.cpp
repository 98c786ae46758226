#include "generation_runner.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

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
  // Larger only where the system's font needs more room for the text.
  EXPECT_EQ(loading[0]->size(), QSize(300, 100).expandedTo(loading[0]->minimumSizeHint()));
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

// A run that lasts shows below the text the step it is in and the share of that step done, step after step;
// a short one never shows them.
TEST_F(GenerationRunnerTest, LongRunShowsTheStepItIsInAndHowFarThatIs) {
  Gate writing;
  Gate reading_back;
  runner_->run(
      [&](std::stop_token stop, JobProgress& progress) {
        progress.add_work(200, JobStep::documents);
        progress.add_work(200, JobStep::print_files);
        progress.add_done(50, JobStep::documents);
        writing.pass(stop);
        progress.add_done(150, JobStep::documents);
        progress.add_done(200, JobStep::print_files);
        progress.add_work(4, JobStep::read_back);
        progress.add_done(3, JobStep::read_back);
        reading_back.pass(stop);
      },
      "out");
  ASSERT_EQ(loading_windows().size(), 1u);
  const auto* step = gui_testing::named<QLabel>(loading_windows()[0], "loading_step");
  const auto* bar = gui_testing::named<QProgressBar>(loading_windows()[0], "loading_progress");
  EXPECT_TRUE(step->isHidden());
  EXPECT_TRUE(bar->isHidden());
  EXPECT_TRUE(QTest::qWaitFor([&] { return bar->isVisible() && bar->value() == 25; }, gui_testing::WAIT_MS));
  EXPECT_EQ(step->text().toStdString(), "正在生成码带文件");
  EXPECT_TRUE(step->isVisible());
  writing.open();
  EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == 75; }, gui_testing::WAIT_MS));
  EXPECT_EQ(step->text().toStdString(), "正在读回校验打印文件");
  reading_back.open();
  EXPECT_EQ(take_box(), SUCCESS_BOX);
}

TEST(JobProgress, TheStepIsTheFirstNotDoneOrTheLastDone) {
  JobProgress progress;
  EXPECT_EQ(progress.step(), JobStep::documents);
  progress.add_work(10, JobStep::documents);
  progress.add_work(10, JobStep::print_files);
  progress.add_done(10, JobStep::print_files);  // print files of documents already written
  EXPECT_EQ(progress.step(), JobStep::documents);
  progress.add_done(10, JobStep::documents);
  EXPECT_EQ(progress.step(), JobStep::print_files);
  EXPECT_EQ(progress.fraction(JobStep::print_files), 1.0);
  progress.add_work(2, JobStep::read_back);
  EXPECT_EQ(progress.step(), JobStep::read_back);
  EXPECT_EQ(progress.fraction(JobStep::read_back), 0.0);
  EXPECT_EQ(progress.work(), 22);
  EXPECT_EQ(progress.done(), 20);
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

// A run that says what it made (a repair piece) shows that in its success box, with a button that opens
// its folder, and its failures as its own scene shows them.
TEST_F(GenerationRunnerTest, AReportingRunShowsWhatItMadeOpensItsFolderAndFailsInItsScene) {
  const gui_testing::OpenedUrls opened;
  runner_->run_reporting([](std::stop_token, JobProgress&) { return std::string("码带文件: out/a.html"); },
                         "out", FailureScene::photo_repair);
  ASSERT_TRUE(wait_for_boxes(1));
  QMessageBox* box = open_boxes().front();
  EXPECT_EQ(box->text().toStdString(), "码带文件: out/a.html");
  auto* open_folder = box->findChild<QPushButton*>(QStringLiteral("btn_open_output_folder"));
  ASSERT_NE(open_folder, nullptr);
  EXPECT_EQ(open_folder->text().toStdString(), "打开文件夹");
  open_folder->click();
  settle();
  EXPECT_TRUE(open_boxes().empty());
  ASSERT_EQ(opened.urls().size(), 1u);
  EXPECT_EQ(opened.urls()[0], QUrl::fromLocalFile(QStringLiteral("out")));
  EXPECT_EQ(finished_, std::vector<std::filesystem::path>{"out"});
  runner_->run_reporting(
      [](std::stop_token, JobProgress&) -> std::string { throw GeneralFailure("第 7 列读回不对"); }, "out",
      FailureScene::photo_repair);
  EXPECT_EQ(take_box(), (BoxSeen{"错误", "照片修复失败: 第 7 列读回不对"}));
  EXPECT_TRUE(loading_windows().empty());
  // A generation's own box has OK alone: the window has its open-folder button.
  runner_->run([](std::stop_token, JobProgress&) {}, "out");
  ASSERT_TRUE(wait_for_boxes(1));
  EXPECT_EQ(open_boxes().front()->findChild<QPushButton*>(QStringLiteral("btn_open_output_folder")), nullptr);
  EXPECT_EQ(close_box(open_boxes().front()), SUCCESS_BOX);
}

// Work without a window answers on the UI thread; work asked to stop, or still running when the runner goes,
// never answers.
TEST_F(GenerationRunnerTest, BackgroundWorkAnswersOnTheUiThreadUnlessStopped) {
  const std::thread::id ui = std::this_thread::get_id();
  std::vector<std::string> answers;  // UI thread only
  std::atomic<bool> worked_off_the_ui{false};
  runner_->run_in_background([&](std::stop_token) {
    worked_off_the_ui = std::this_thread::get_id() != ui;
    return std::function<void()>([&answers, ui] {
      answers.push_back(std::this_thread::get_id() == ui ? "on the UI thread" : "elsewhere");
    });
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return !answers.empty(); }, gui_testing::WAIT_MS));
  EXPECT_TRUE(worked_off_the_ui);
  EXPECT_EQ(answers, std::vector<std::string>{"on the UI thread"});

  Gate gate;
  std::stop_source stop = runner_->run_in_background([&](std::stop_token token) {
    gate.pass(token);
    return std::function<void()>([&answers] { answers.push_back("stopped work answered"); });
  });
  stop.request_stop();
  Gate held;
  runner_->run_in_background([&](std::stop_token token) {
    held.pass(token);
    return std::function<void()>([&answers] { answers.push_back("work of a runner gone answered"); });
  });
  close_window();  // would hang here if the held work were not stopped
  EXPECT_TRUE(gate.saw_stop());
  EXPECT_TRUE(held.saw_stop());
  EXPECT_EQ(answers, std::vector<std::string>{"on the UI thread"});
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
