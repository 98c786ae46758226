/*
 * Carries out a window's jobs on worker threads and leads their outcome back to the UI thread. The
 * three run functions with windows differ only in the Showing they fill in; all go through
 * run_with_box, which opens the loading window and starts a worker on work(). Widgets are touched
 * only in operations posted to context_, and on_ui_and_wait lets a worker sleep until such an
 * operation is done or its stop is requested. run_in_background uses the same workers but posts
 * its answer without waiting. All workers share one mutex and condition variable, while each wait
 * has a flag of its own.
 */
#include "generation_runner.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <exception>
#include <string>

#include "console.h"
#include "failure_text.h"
#include "failures.h"
#include "file_system.h"
#include "screen_fit.h"
#include "ui_post.h"
#include "widgets.h"

namespace tape {

namespace {

// With a delay of 500 ms and a tick every 100 ms, the step and bar appear at the first tick that
// finds the delay passed, so up to about one tick late.
constexpr int PROGRESS_POLL_MS = 100;

// The loading window of one run. Once the run has taken PROGRESS_DELAY_MS, the step it is in and a bar with
// the share of that step done show below the text, read from `progress` on the UI thread while the worker
// adds to it.
QWidget* open_loading_window(QWidget* window, std::shared_ptr<const JobProgress> progress, const char* title,
                             const char* text) {
  auto* loading = new QWidget(window, Qt::Window);
  // Whoever closes it first, the user or the worker, deletes it; the other close then finds nothing to do.
  loading->setAttribute(Qt::WA_DeleteOnClose);
  loading->setWindowTitle(QString::fromUtf8(title));
  WidgetStack stack(loading);
  stack.pack(make_label(loading, "loading_label", QString::fromUtf8(text), 14), 0, 30);
  QLabel* step = make_label(loading, "loading_step", QString(), 11);
  step->hide();
  stack.pack(step, 20, 0);
  auto* bar = new QProgressBar(loading);
  bar->setObjectName(QStringLiteral("loading_progress"));
  bar->setRange(0, 100);
  bar->hide();
  stack.pack(bar, 20, 0);
  // A child of the loading window, which is the connection's context too, so polling ends when the
  // window is deleted. The lambda shares ownership of the progress and may therefore still read it
  // after the worker is done.
  auto* timer = new QTimer(loading);
  QElapsedTimer running;
  running.start();
  QObject::connect(timer, &QTimer::timeout, loading, [step, bar, running, progress = std::move(progress)] {
    if (running.elapsed() < PROGRESS_DELAY_MS) return;
    // Read once per tick: the text and the bar then speak of the same step even if the worker
    // moves on between the two.
    const JobStep now = progress->step();
    step->setText(QString::fromUtf8(step_text(now)));
    step->show();
    // The cast cuts off, so a fraction of 0.999 shows as 99 and the bar is full only when the
    // step's fraction reaches 1.
    bar->setValue(static_cast<int>(progress->fraction(now) * 100));
    bar->show();
  });
  timer->start(PROGRESS_POLL_MS);
  show_on_screen(loading, QSize(300, 100));
  return loading;
}

}  // namespace

// The switch has no default, which lets a compiler warn when a JobStep is added without its text;
// the return after it serves values outside the cases.
const char* step_text(JobStep step) {
  switch (step) {
    case JobStep::documents:
      return STEP_DOCUMENTS_TEXT;
    case JobStep::print_files:
      return STEP_PRINT_FILES_TEXT;
    case JobStep::read_back:
      return STEP_READ_BACK_TEXT;
    case JobStep::printing:
      return STEP_PRINTING_TEXT;
  }
  return STEP_DOCUMENTS_TEXT;
}

GenerationRunner::GenerationRunner(QWidget* window, Finished on_finished)
    : window_(window), on_finished_(std::move(on_finished)), context_(std::make_unique<UiPoster>()) {}

GenerationRunner::~GenerationRunner() {
  // Stop them all before joining any, so that they wind down side by side.
  request_stop();
  // Dropping a worker joins its thread. The UI thread is blocked here and cannot run posted
  // operations, so a worker waiting for one gets free only through the stop requested above.
  workers_.clear();
}

void GenerationRunner::request_stop() {
  for (Worker& worker : workers_) worker.thread.request_stop();
}

// Wraps the generation into one that returns the fixed success text, so that it can share
// run_with_box; Showing keeps its default titles and offers no folder button.
void GenerationRunner::run(Generation generation, std::filesystem::path output_folder,
                           std::function<void()> on_success) {
  Showing showing;
  showing.on_success = std::move(on_success);
  run_with_box(
      [generation = std::move(generation)](std::stop_token stop, JobProgress& progress) {
        generation(std::move(stop), progress);
        return std::string(SUCCESS_TEXT);
      },
      std::move(output_folder), FailureScene::generation, std::move(showing));
}

void GenerationRunner::run_reporting(ReportingGeneration generation, std::filesystem::path output_folder,
                                     FailureScene scene, std::vector<BoxButton> buttons) {
  Showing showing;
  showing.offer_folder = true;
  showing.buttons = std::move(buttons);
  run_with_box(std::move(generation), std::move(output_folder), scene, std::move(showing));
}

void GenerationRunner::run_printing(ReportingGeneration print, FailureScene scene,
                                    std::function<void()> on_success) {
  Showing showing;
  showing.loading_title = PRINT_TITLE;
  showing.loading_text = PRINTING_TEXT;
  showing.success_title = PRINT_TITLE;
  showing.on_success = std::move(on_success);
  // The empty output folder makes work() skip on_finished_, so a print does not change what the
  // window takes for its last output folder.
  run_with_box(std::move(print), {}, scene, std::move(showing));
}

GenerationRunner::Worker& GenerationRunner::start_worker(std::function<void(std::stop_token)> body) {
  // A finished worker has already left its body, so the join hidden in this removal waits only for
  // a thread that is ending. Without it the list would grow with each run.
  workers_.remove_if([](const Worker& worker) { return worker.finished.load(); });
  // The thread keeps a reference to this element, which stays valid because a std::list does not
  // move its elements when others are added or removed.
  Worker& worker = workers_.emplace_back();
  try {
    worker.thread = std::jthread([&worker, body = std::move(body)](std::stop_token stop) {
      // Marks the worker in a destructor so that it happens however the body is left, early
      // returns included.
      struct MarkFinished {
        Worker& worker;
        ~MarkFinished() { worker.finished = true; }
      } mark_finished{worker};
      body(std::move(stop));
    });
  } catch (...) {
    // The element has no thread that could ever mark it finished, so later clean-ups would pass
    // over it.
    workers_.pop_back();
    throw;
  }
  return worker;
}

void GenerationRunner::run_with_box(ReportingGeneration generation, std::filesystem::path output_folder,
                                    FailureScene scene, Showing showing) {
  // Shared by the worker, which adds to it, and the loading window, which shows it.
  const auto progress = std::make_shared<JobProgress>();
  // The user may close and thereby delete the window while the worker runs; the QPointer then
  // turns null. The worker only carries it along and leaves testing and using it to the UI thread.
  const QPointer<QWidget> loading =
      open_loading_window(window_, progress, showing.loading_title, showing.loading_text);
  try {
    start_worker([this, generation = std::move(generation), output_folder = std::move(output_folder), loading,
                  progress, scene, showing = std::move(showing)](std::stop_token stop) {
      // work() takes its arguments by reference; they are captures of this lambda, which the
      // thread keeps until work() has returned.
      work(stop, generation, scene, showing, *progress, output_folder, loading);
    });
  } catch (...) {
    if (loading) loading->close();
    throw;
  }
}

std::stop_source GenerationRunner::run_in_background(BackgroundTask task) {
  Worker& worker = start_worker([this, task = std::move(task)](std::stop_token stop) {
    try {
      std::function<void()> answer = task(stop);
      // A task may return an empty function when there is nothing to do; posting it would end in
      // std::bad_function_call on the UI thread.
      if (answer && !stop.stop_requested()) {
        context_->post(std::move(answer));
      }
    } catch (const GenerationStopped&) {
      // Asked to stop: nobody waits for the answer.
    } catch (const std::exception& e) {
      // Nothing may leave a thread.
      log_line(e.what());
    }
  });
  // The stop source shares the thread's stop state, so the caller may keep and use it after the
  // worker has been dropped.
  return worker.thread.get_stop_source();
}

void GenerationRunner::work(std::stop_token stop, const ReportingGeneration& generation, FailureScene scene,
                            const Showing& showing, JobProgress& progress,
                            const std::filesystem::path& output_folder,
                            const QPointer<QWidget>& loading_window) {
  const auto show_box_and_wait = [&](BoxKind kind, const char* title, const std::string& text, bool success) {
    const bool with_folder = success && showing.offer_folder;
    const std::vector<BoxButton> buttons = success ? showing.buttons : std::vector<BoxButton>{};
    // Everything is captured by value: after a stop this wait returns, and work() with it, while
    // the operation may still be queued.
    return on_ui_and_wait(stop, [this, kind, title, text, with_folder, buttons, output_folder](Done done) {
      QMessageBox* box =
          show_message_box(window_, kind, QString::fromUtf8(title), QString::fromStdString(text));
      for (const BoxButton& button : buttons) {
        QPushButton* added = box->addButton(qt_text(button.text), QMessageBox::ActionRole);
        added->setObjectName(qt_text(button.name));
        QObject::connect(added, &QPushButton::clicked, context_.get(), button.on_click);
      }
      if (with_folder) {
        QPushButton* open =
            box->addButton(QString::fromUtf8(OPEN_OUTPUT_FOLDER_TEXT), QMessageBox::ActionRole);
        open->setObjectName(QStringLiteral("btn_open_output_folder"));
        QObject::connect(open, &QPushButton::clicked, context_.get(), [output_folder] {
          // The shell opens the folder on its own; whether it manages to is not reported.
          QDesktopServices::openUrl(QUrl::fromLocalFile(qt_text(path_text(output_folder))));
        });
      }
      QObject::connect(box, &QMessageBox::finished, context_.get(), [done = std::move(done)] { done(); });
    });
  };

  try {
    // The failure is kept rather than shown in the catch, so that success and failure take the
    // same path through the stop check and the closing of the loading window.
    std::exception_ptr failure;
    std::string made;
    try {
      made = generation(stop, progress);
    } catch (const GenerationStopped&) {
      return;
    } catch (...) {
      failure = std::current_exception();
    }
    // A stop comes only from a window that is going away: there is nobody left to tell.
    if (stop.stop_requested()) return;

    // Waiting here makes sure the loading window is gone before a box appears.
    const bool closed = on_ui_and_wait(stop, [loading_window](Done done) {
      if (loading_window) loading_window->close();
      done();
    });
    if (!closed) return;
    if (failure) {
      (void)show_box_and_wait(BoxKind::error, ERROR_TITLE, shown_failure(scene, failure).text, false);
      return;
    }
    // Posted before the box and not waited for, so the window learns of its output folder without
    // the user having to close the box first.
    context_->post([this, output_folder, on_success = showing.on_success] {
      if (!output_folder.empty()) on_finished_(output_folder);
      if (on_success) on_success();
    });
    (void)show_box_and_wait(BoxKind::information, showing.success_title, made, true);
  } catch (const std::exception& e) {
    // Nothing may leave a thread; what is left undone is at most a box.
    log_line(generation_failure_line(e));
  }
}

// For worker threads only: on the UI thread it would block the very loop that has to run the
// operation. The flag is shared because a stopped worker may return before the UI thread sets it.
bool GenerationRunner::on_ui_and_wait(const std::stop_token& stop, std::function<void(Done)> operation) {
  const auto done = std::make_shared<bool>(false);  // Guarded by mutex_
  context_->post([this, done, operation = std::move(operation)] {
    operation([this, done] {
      {
        // Setting the flag under the mutex keeps the signal from falling between a worker's look
        // at its flag and its going to sleep, where it would be lost.
        const std::lock_guard lock(mutex_);
        *done = true;
      }
      // Several workers may be waiting, each for its own flag; waking just one could wake the
      // wrong one and leave the right one asleep.
      released_.notify_all();
    });
  });
  std::unique_lock lock(mutex_);
  // Returns at once if the operation was done before the wait began. The result is the flag
  // itself, so an operation completed just as the stop arrives still counts as done.
  return released_.wait(lock, stop, [&done] { return *done; });
}

}  // namespace tape
