// The way from a print button to the printer, the same for the main windows' print files and the repair
// piece: the system's print dialog, proposing the print files' paper; a dialog's paper that is not theirs
// said with both, with the offer to make the print files again for it; then, on the window's runner behind a
// loading window that shows the pages sent, the files printed at 100 % with the printer's correction (what
// the printer cannot do refused before anything prints), and a box that says what went where. UI thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "gui_text.h"
#include "job_progress.h"
#include "paper.h"
#include "print_dialog.h"

class QWidget;

namespace tape {

class GenerationRunner;

// "按 A3（420 × 297 mm）重新生成打印文件，再打印？": the offer after a dialog gave another paper.
[[nodiscard]] std::string remake_question(const print::Paper& paper);

// What is printed: the print files (asked on the worker, since finding them may read the disk), or none.
using PrintFilesSource = std::function<std::vector<std::filesystem::path>(std::stop_token)>;
// Makes the print files again for `paper`, on the worker, and returns them.
using PrintFilesRemake = std::function<std::vector<std::filesystem::path>(const print::Paper& paper,
                                                                          std::stop_token, JobProgress&)>;
// Told on the UI thread after the files were made again for `paper` and printed.
using PaperRemade = std::function<void(const print::Paper& paper)>;

// Prints the files of `files`, made for `paper`, after asking `dialog` over `window`; on `runner`.
void print_through_dialog(QWidget* window, GenerationRunner& runner, const PrintDialog& dialog,
                          const print::Paper& paper, PrintFilesSource files, PrintFilesRemake remake,
                          PaperRemade remade = {});

}  // namespace tape
