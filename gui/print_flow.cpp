/*
 * Leads from the dialog's answer to a printing job on the runner. The chosen paper is first
 * checked against the one the files were made for: if it fits, start_print() queues the files as
 * they are; if not, the user may agree to have them made again, and one job then remakes and
 * prints them. Both ways end in print_on_worker(), whose text is the job's result. The dialog and
 * the question answer through callbacks, so each checks that the window still exists.
 */
#include "print_flow.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "calibration.h"
#include "failure_text.h"
#include "failures.h"
#include "file_system.h"
#include "generation_runner.h"
#include "print_job.h"
#include "printer_system.h"
#include "printing_text.h"
#include "widgets.h"

namespace tape {

namespace {

// The print on the worker: the files printed on `choice`, the pages sent counted in `progress`.
std::string print_on_worker(const std::vector<std::filesystem::path>& files, const PrinterChoice& choice,
                            JobProgress& progress, std::stop_token stop) {
  std::int64_t counted = 0;
  const printing::PrintOutcome outcome = printing::print_files(
      printing::system_printers(), files, {choice.printer, choice.paper}, printing::stored_calibrations(),
      [&](std::int64_t sent, std::int64_t total) {
        if (counted == 0) progress.add_work(total, JobStep::printing);
        // `sent` is a running total while add_done() gets the increase: reports of 3 and then 5
        // pages add 3 and 2.
        progress.add_done(sent - counted, JobStep::printing);
        counted = sent;
      },
      std::move(stop));
  std::string text;
  for (const printing::PrintedFile& file : outcome.files) {
    if (!text.empty()) text += '\n';
    text += printing::sent_line(outcome.printer, path_text(file.path), file.pages);
    if (!file.correction.is_identity())
      text += "，" + printing::correction_line(file.correction.along, file.correction.across);
  }
  return text;
}

void start_print(QWidget* window, GenerationRunner& runner, const PrinterChoice& choice,
                 PrintFilesSource files) {
  // Catches what run_printing() throws while the job is being handed over, so that no exception
  // leaves the dialog's callback.
  try {
    runner.run_printing([choice, files = std::move(files)](std::stop_token stop, JobProgress& progress) {
      // files(stop) is called inside the job, so looking for the files doesn't hold up the UI
      // thread.
      return print_on_worker(files(stop), choice, progress, stop);
    });
  } catch (...) {
    show_current_failure(window, FailureScene::printing);
  }
}

}  // namespace

std::string remake_question(const print::Paper& paper) {
  return remake_question_text(printing::paper_name(paper));
}

void print_through_dialog(QWidget* window, GenerationRunner& runner, const PrintDialog& dialog,
                          const print::Paper& paper, PrintFilesSource files, PrintFilesRemake remake,
                          PaperRemade remade) {
  // A sheet's sides are swapped because the dialog takes its paper upright: one 420 wide and 297
  // high is proposed as 297 x 420. A roll keeps its width as the width.
  const printing::PaperSize proposed = paper.kind == print::PaperKind::sheet
                                           ? printing::PaperSize{paper.height_mm, paper.width_mm}
                                           : printing::PaperSize{paper.width_mm, paper.height_mm};
  // The answer may come after the window is gone; the QPointer is null then. The runner is
  // captured by plain reference and has no such check, so it must outlive the callbacks whenever
  // the window does.
  const QPointer<QWidget> owner(window);
  dialog(window, proposed,
         [owner, &runner, paper, files = std::move(files), remake = std::move(remake),
          remade = std::move(remade)](const PrinterChoice& choice) {
           if (!owner) return;
           const std::optional<std::string> refusal =
               printing::paper_refusal(paper, true, paper.height_mm, choice.paper, choice.printer);
           if (!refusal) {
             start_print(owner, runner, choice, files);
             return;
           }
           // Files can be made again only for a size that paper_of_size() knows. For another one
           // the refusal is shown alone, with no question.
           const std::optional<print::Paper> other = printing::paper_of_size(choice.paper);
           if (!other) {
             show_error(owner, qt_text(*refusal + "；" + CANNOT_REMAKE_TEXT));
             return;
           }
           ask(owner, QString::fromUtf8(PAPER_MISMATCH_TITLE),
               qt_text(*refusal + "。\n" + remake_question(*other)),
               [owner, &runner, choice, other = *other, remake, remade] {
                 if (!owner) return;
                 try {
                   runner.run_printing(
                       [choice, other, remake](std::stop_token stop, JobProgress& progress) {
                         // Remaking and printing share one job, and so one stop token and one
                         // progress. The printer and paper already chosen are used, without asking
                         // the dialog again.
                         const std::vector<std::filesystem::path> made = remake(other, stop, progress);
                         return print_on_worker(made, choice, progress, stop);
                       },
                       FailureScene::printing,
                       [remade, other] {
                         // `remade` is empty by default, and calling an empty std::function
                         // throws.
                         if (remade) remade(other);
                       });
                 } catch (...) {
                   show_error(owner, current_failure_text(FailureScene::printing));
                 }
               });
         });
}

}  // namespace tape
