// Runs generations on worker threads behind a loading window and reports each outcome in a message box, so
// that the main window stays usable while documents are written. One runner per main window, which owns it.
// Not thread-safe: construct, call run() and destroy on the UI thread; the workers reach the UI only by
// posting.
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

#include "failure_text.h"
#include "job_progress.h"

class QObject;
class QWidget;
template <typename T>
class QPointer;

namespace tape {

inline constexpr char LOADING_TITLE[] = "生成码带";
inline constexpr char LOADING_TEXT[] = "正在生成码带中，请稍等......";
inline constexpr char SUCCESS_TITLE[] = "成功";
inline constexpr char SUCCESS_TEXT[] = "码带生成成功,文件已保存至程序目录下Vantrel文件夹";
// How long a generation runs before its loading window shows how far it is.
inline constexpr int PROGRESS_DELAY_MS = 500;

class GenerationRunner {
 public:
  // Writes the document(s), telling the progress how far it is; ends early with GenerationStopped once its
  // stop token is requested.
  using Generation = std::function<void(std::stop_token, JobProgress&)>;
  // As Generation, and returns what it made, for the success box.
  using ReportingGeneration = std::function<std::string(std::stop_token, JobProgress&)>;
  // Called on the UI thread with the output folder after a generation succeeded.
  using Finished = std::function<void(const std::filesystem::path& output_folder)>;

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
  // (the loading window is closed again).
  void run(Generation generation, std::filesystem::path output_folder);

  // As run, but the success box shows the text `generation` returns, and a failure is shown as `scene` shows
  // it.
  void run_reporting(ReportingGeneration generation, std::filesystem::path output_folder, FailureScene scene);

  // Requests stop on every running generation and returns at once; no box appears for them afterwards.
  void request_stop();

 private:
  struct Worker {
    std::atomic<bool> finished{false};
    std::jthread thread;
  };
  // What a posted UI operation calls once it is complete (for a box: when the box has been closed).
  using Done = std::function<void()>;

  void work(std::stop_token stop, Worker& self, const ReportingGeneration& generation, FailureScene scene,
            JobProgress& progress, const std::filesystem::path& output_folder,
            const QPointer<QWidget>& loading_window);

  // Posts `operation` to the UI thread and waits until it calls its Done (true) or stop is requested (false).
  bool on_ui_and_wait(const std::stop_token& stop, std::function<void(Done)> operation);

  QWidget* const window_;
  const Finished on_finished_;

  std::mutex mutex_;
  std::condition_variable_any released_;  // signalled under mutex_ when a UI operation is done

  // Receiver of every posted operation and box connection: deleting it with the runner drops those not yet
  // run.
  const std::unique_ptr<QObject> context_;

  std::list<Worker> workers_;  // UI thread only
};

}  // namespace tape
