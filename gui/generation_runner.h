// Runs a window's background work on worker threads: generations behind a loading window that names the step
// they are in, each outcome reported in a message box, and work without a window (reading photos) whose
// answer comes back to the UI thread; so that the main window stays usable meanwhile. One runner per main
// window, which owns it, for everything the window and its pages do in the background. Not thread-safe:
// construct, call run...() and destroy on the UI thread; the workers reach the UI only by posting.
#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "failure_text.h"
#include "gui_text.h"
#include "job_progress.h"

class QObject;
class QWidget;
template <typename T>
class QPointer;

namespace tape {

class UiPoster;

// How long a generation runs before its loading window shows the step it is in and how far that is.
inline constexpr int PROGRESS_DELAY_MS = 500;

// What a loading window says of `step`.
[[nodiscard]] const char* step_text(JobStep step);

// A button of a success box beside its OK, named `name`, that runs `on_click` on the UI thread.
struct BoxButton {
  std::string text;
  std::string name;
  std::function<void()> on_click;
};

class GenerationRunner {
 public:
  // Writes the document(s), telling the progress how far it is; ends early with GenerationStopped once its
  // stop token is requested.
  using Generation = std::function<void(std::stop_token, JobProgress&)>;
  // As Generation, and returns what it made, for the success box.
  using ReportingGeneration = std::function<std::string(std::stop_token, JobProgress&)>;
  // Called on the UI thread with the output folder after a generation succeeded.
  using Finished = std::function<void(const std::filesystem::path& output_folder)>;
  // Work without a window: it returns what is to be done with its answer, on the UI thread.
  using BackgroundTask = std::function<std::function<void()>(std::stop_token)>;

  // `window` parents the loading windows and message boxes and must outlive the runner.
  GenerationRunner(QWidget* window, Finished on_finished);

  // Requests stop on every running generation, releases the workers waiting for a box, and joins them all. No
  // box appears and `on_finished` is not called afterwards; boxes still open are left to `window`.
  ~GenerationRunner();

  GenerationRunner(const GenerationRunner&) = delete;
  GenerationRunner& operator=(const GenerationRunner&) = delete;

  // Opens a loading window at once and returns; a new worker then runs `generation` and, unless stopped,
  // closes the loading window and shows either the error box "错误" (the failure as a generation shows it)
  // or, after queuing `on_finished(output_folder)`, the success box "成功". A generation that runs longer
  // than a moment shows how far it is in its loading window. Each worker waits for its box to be closed,
  // never the UI thread, so runs may overlap freely. Throws std::system_error when no thread can be started
  // (the loading window is closed again). `on_success`, when given, is called on the UI thread after
  // `on_finished`.
  void run(Generation generation, std::filesystem::path output_folder, std::function<void()> on_success = {});

  // As run, but the success box shows the text `generation` returns with a button "打开文件夹" beside its OK
  // that opens the output folder, and `buttons` beside that, and a failure is shown as `scene` shows it.
  void run_reporting(ReportingGeneration generation, std::filesystem::path output_folder, FailureScene scene,
                     std::vector<BoxButton> buttons = {});

  // As run_reporting for a print: the loading window and the success box titled "打印", which shows the text
  // `print` returns, and no folder to open; `on_success` as in run.
  void run_printing(ReportingGeneration print, FailureScene scene = FailureScene::printing,
                    std::function<void()> on_success = {});

  // Runs `task` on a worker with no window and returns at once; what the task returns is then called on the
  // UI thread, unless its stop was requested first (through the stop source returned, or by the runner going
  // away). A task ends early by throwing GenerationStopped; anything else it throws is written to standard
  // output, since nobody waits for it. Throws std::system_error when no thread can be started.
  std::stop_source run_in_background(BackgroundTask task);

  // Requests stop on every running generation and returns at once; no box appears for them afterwards.
  void request_stop();

 private:
  struct Worker {
    std::atomic<bool> finished{false};
    std::jthread thread;
  };
  // What a posted UI operation calls once it is complete (for a box: when the box has been closed).
  using Done = std::function<void()>;

  // How a run shows itself: its loading window, its success box and what follows a success.
  struct Showing {
    const char* loading_title = LOADING_TITLE;
    const char* loading_text = LOADING_TEXT;
    const char* success_title = SUCCESS_TITLE;
    bool offer_folder = false;
    std::vector<BoxButton> buttons;
    std::function<void()> on_success;
  };

  void work(std::stop_token stop, const ReportingGeneration& generation, FailureScene scene,
            const Showing& showing, JobProgress& progress, const std::filesystem::path& output_folder,
            const QPointer<QWidget>& loading_window);

  // Starts `body` on a new worker, after dropping the workers that have finished. Throws std::system_error
  // when no thread can be started.
  Worker& start_worker(std::function<void(std::stop_token)> body);

  void run_with_box(ReportingGeneration generation, std::filesystem::path output_folder, FailureScene scene,
                    Showing showing);

  // Posts `operation` to the UI thread and waits until it calls its Done (true) or stop is requested (false).
  bool on_ui_and_wait(const std::stop_token& stop, std::function<void(Done)> operation);

  QWidget* const window_;
  const Finished on_finished_;

  std::mutex mutex_;
  std::condition_variable_any released_;  // signalled under mutex_ when a UI operation is done

  // Receiver of every posted operation and box connection: deleting it with the runner drops those not yet
  // run.
  const std::unique_ptr<UiPoster> context_;

  std::list<Worker> workers_;  // UI thread only
};

}  // namespace tape
