#include "generation_runner.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <exception>
#include <string>

#include "console.h"
#include "failure_text.h"
#include "failures.h"
#include "widgets.h"

namespace tape {

namespace {

constexpr int PROGRESS_POLL_MS = 100;

// The loading window of one run. Once the run has taken PROGRESS_DELAY_MS, a bar below the text shows the
// share of the job done, read from `progress` on the UI thread while the worker adds to it.
QWidget* open_loading_window(QWidget* window, std::shared_ptr<const JobProgress> progress) {
  auto* loading = new QWidget(window, Qt::Window);
  // Whoever closes it first, the user or the worker, deletes it; the other close then finds nothing to do.
  loading->setAttribute(Qt::WA_DeleteOnClose);
  loading->setWindowTitle(QString::fromUtf8(LOADING_TITLE));
  loading->resize(300, 100);
  WidgetStack stack(loading);
  stack.pack(make_label(loading, "loading_label", QString::fromUtf8(LOADING_TEXT), 14), 0, 30);
  auto* bar = new QProgressBar(loading);
  bar->setObjectName(QStringLiteral("loading_progress"));
  bar->setRange(0, 100);
  bar->hide();
  stack.pack(bar, 20, 0);
  auto* timer = new QTimer(loading);
  QElapsedTimer running;
  running.start();
  QObject::connect(timer, &QTimer::timeout, loading, [bar, running, progress = std::move(progress)] {
    if (running.elapsed() < PROGRESS_DELAY_MS) return;
    bar->setValue(static_cast<int>(progress->fraction() * 100));
    bar->show();
  });
  timer->start(PROGRESS_POLL_MS);
  loading->show();
  return loading;
}

}  // namespace

GenerationRunner::GenerationRunner(QWidget* window, Finished on_finished)
    : window_(window), on_finished_(std::move(on_finished)), context_(std::make_unique<QObject>()) {}

GenerationRunner::~GenerationRunner() {
  // Stop them all before joining any, so that they wind down side by side.
  request_stop();
  workers_.clear();
}

void GenerationRunner::request_stop() {
  for (Worker& worker : workers_) worker.thread.request_stop();
}

void GenerationRunner::run(Generation generation, std::filesystem::path output_folder) {
  run_reporting(
      [generation = std::move(generation)](std::stop_token stop, JobProgress& progress) {
        generation(std::move(stop), progress);
        return std::string(SUCCESS_TEXT);
      },
      std::move(output_folder), FailureScene::generation);
}

void GenerationRunner::run_reporting(ReportingGeneration generation, std::filesystem::path output_folder,
                                     FailureScene scene) {
  workers_.remove_if([](const Worker& worker) { return worker.finished.load(); });
  // Shared by the worker, which adds to it, and the loading window, which shows it.
  const auto progress = std::make_shared<JobProgress>();
  const QPointer<QWidget> loading = open_loading_window(window_, progress);
  Worker& worker = workers_.emplace_back();
  try {
    worker.thread = std::jthread([this, &worker, generation = std::move(generation),
                                  output_folder = std::move(output_folder), loading, progress,
                                  scene](std::stop_token stop) {
      work(stop, worker, generation, scene, *progress, output_folder, loading);
    });
  } catch (...) {
    workers_.pop_back();
    if (loading) loading->close();
    throw;
  }
}

void GenerationRunner::work(std::stop_token stop, Worker& self, const ReportingGeneration& generation,
                            FailureScene scene, JobProgress& progress,
                            const std::filesystem::path& output_folder,
                            const QPointer<QWidget>& loading_window) {
  struct MarkFinished {
    Worker& worker;
    ~MarkFinished() { worker.finished = true; }
  } mark_finished{self};

  const auto show_box_and_wait = [&](BoxKind kind, const char* title, const std::string& text) {
    return on_ui_and_wait(stop, [this, kind, title, text](Done done) {
      QMessageBox* box =
          show_message_box(window_, kind, QString::fromUtf8(title), QString::fromStdString(text));
      QObject::connect(box, &QMessageBox::finished, context_.get(), [done = std::move(done)] { done(); });
    });
  };

  try {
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

    const bool closed = on_ui_and_wait(stop, [loading_window](Done done) {
      if (loading_window) loading_window->close();
      done();
    });
    if (!closed) return;
    if (failure) {
      (void)show_box_and_wait(BoxKind::error, ERROR_TITLE, shown_failure(scene, failure).text);
      return;
    }
    QMetaObject::invokeMethod(
        context_.get(), [this, output_folder] { on_finished_(output_folder); }, Qt::QueuedConnection);
    (void)show_box_and_wait(BoxKind::information, SUCCESS_TITLE, made);
  } catch (const std::exception& e) {
    // Nothing may leave a thread; what is left undone is at most a box.
    log_line(generation_failure_line(e));
  }
}

bool GenerationRunner::on_ui_and_wait(const std::stop_token& stop, std::function<void(Done)> operation) {
  const auto done = std::make_shared<bool>(false);  // Guarded by mutex_
  QMetaObject::invokeMethod(
      context_.get(),
      [this, done, operation = std::move(operation)] {
        operation([this, done] {
          {
            const std::lock_guard lock(mutex_);
            *done = true;
          }
          released_.notify_all();
        });
      },
      Qt::QueuedConnection);
  std::unique_lock lock(mutex_);
  return released_.wait(lock, stop, [&done] { return *done; });
}

}  // namespace tape
