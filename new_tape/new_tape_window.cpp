#include "new_tape_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

#include "failures.h"
#include "new_tape_generation.h"
#include "new_tape_plan.h"

namespace tape::new_tape {

NewTapeWindow::NewTapeWindow(AppFolders folders)
    : GeneratorWindow(QString::fromUtf8(WINDOW_TITLE), 300, 300), folders_(std::move(folders)) {
  label_start_ = make_label(this, "label_start", QString::fromUtf8("请输入码带起点(m):"), 14);
  entry_start_ = make_entry(this, "entry_start", 14, 10);
  label_end_ = make_label(this, "label_end", QString::fromUtf8("请输入码带终点(m):"), 14);
  entry_end_ = make_entry(this, "entry_end", 14, 10);
  btn_generate_ = make_button(this, "btn_generate", QStringLiteral("Click to Generate"), 15);

  stack().pack(label_start_, 10, 5);
  stack().pack(entry_start_, 10, 5);
  stack().pack(label_end_, 10, 5);
  stack().pack(entry_end_, 10, 5);
  stack().pack(btn_generate_, 0, 20);
  add_open_folder_button();

  connect(btn_generate_, &QPushButton::clicked, this, &NewTapeWindow::on_generate);
}

void NewTapeWindow::on_generate() {
  try {
    const GenerationJob job =
        plan_new_tape(entry_start_->text().toStdString(), entry_end_->text().toStdString(), folders_);
    run_generation(
        [output = job.output_file, request = job.request, code_folder = folders_.code_folder](
            std::stop_token stop) { create_html_with_qrcodes(output, request, code_folder, stop); },
        job.output_folder);
  } catch (const InvalidInput& e) {
    show_error(this, QString::fromUtf8(INVALID_INPUT_PREFIX) + QString::fromStdString(e.what()));
  } catch (const FolderMissing& e) {
    show_error(this, QString::fromStdString(e.what()));
  } catch (const std::exception& e) {
    show_error(this, QString::fromUtf8(GENERAL_FAILURE_PREFIX) + QString::fromStdString(e.what()));
  }
}

}  // namespace tape::new_tape
