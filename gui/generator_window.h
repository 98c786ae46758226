// The frame both main windows are built on: title and size, the stack of widgets, the two entries with their
// labels, the print-file choice below them with "打印..." (`btn_print`, the print files of the last
// generation that made them) beside it, and below those the button `btn_repair` that opens the "照片修复"
// page and "打印机校准..." (`btn_calibrate`); the Generate handling through a tape kind, the open-folder
// button `btn_open` with the last output folder, and the runner of the window's generations, repairs and
// prints. UI thread only.
#pragma once

#include <QWidget>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

#include "app_folders.h"
#include "failure_text.h"
#include "gui_text.h"
#include "paper.h"
#include "photo_repair_page.h"
#include "print_dialog.h"
#include "tape_family.h"
#include "tape_kind.h"
#include "widgets.h"

class QCloseEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QString;

namespace tape {

class CalibrationPage;
class GenerationRunner;
class PhotoRepairPage;
class PrintChoice;
class TapeKind;

// Destroying the window stops its running generations (see ~GenerationRunner); closing it ends the program,
// which then destroys it.
class GeneratorWindow : public QWidget {
  Q_OBJECT

 public:
  ~GeneratorWindow() override;

  // Empty until a generation finished.
  [[nodiscard]] const std::filesystem::path& last_output_dir() const { return last_output_dir_; }

  // Remembers `folder` as the last output folder; shows btn_open at the bottom of the stack if it is hidden.
  void show_open_folder_button(const std::filesystem::path& folder);

  // Opens the last output folder in the file manager without waiting, or shows
  // "还没有生成码带，或文件夹不存在" when there is none or nothing exists there any more.
  void on_open_folder();

  // Opens the "照片修复" page, made on first use.
  void on_repair();

  // The page, once on_repair made it.
  [[nodiscard]] PhotoRepairPage* repair_page() const { return repair_page_; }

  // Prints the print files of the last generation that made them, after the print dialog; or says there are
  // none.
  void on_print();

  // Opens the "打印机校准" page, made on first use.
  void on_calibrate();

  // Opens the user guide beside the program (使用说明.html) in the browser, or says that it is not there.
  void on_help();
  [[nodiscard]] CalibrationPage* calibration_page() const { return calibration_page_; }

  // The print dialog the window and its pages ask (the system's, unless a test gives its own answers).
  void set_print_dialog(PrintDialog dialog) { print_dialog_ = std::move(dialog); }

 protected:
  // Code pages are read from folders.code_folder, documents written into folders.output_folder.
  GeneratorWindow(AppFolders folders, const QString& title, int width, int height);

  [[nodiscard]] const AppFolders& folders() const { return folders_; }
  [[nodiscard]] WidgetStack& stack() { return stack_; }

  // Creates label_start, entry_start, label_end and entry_end and packs them at the top, in that order.
  void add_entries();
  [[nodiscard]] QLabel* label_start() const { return label_start_; }
  [[nodiscard]] QLineEdit* entry_start() const { return entry_start_; }
  [[nodiscard]] QLabel* label_end() const { return label_end_; }
  [[nodiscard]] QLineEdit* entry_end() const { return entry_end_; }

  // Creates btn_open, hidden; called once, after the window's own widgets so that it follows them.
  void add_open_folder_button();

  // Moves btn_open below every other widget once a generation has finished (it stays hidden before that).
  void keep_open_folder_button_at_bottom();

  // The Generate click: `kind` plans a job from the two entries and the runner starts it (loading window,
  // worker, result box), with the print file of each document when a paper is chosen; a refusal of the paper
  // or of the entries is shown in an error box.
  void generate(std::shared_ptr<const TapeKind> kind);

  // The kind of tape the window makes: its repair page makes pieces of these tapes only.
  [[nodiscard]] virtual std::shared_ptr<const TapeFamily> repair_kind() const = 0;
  // What the repair page's photos are placed with, given the page's parent entries (empty on a window of new
  // tapes). Throws InvalidInput for entries that hold no parent range.
  [[nodiscard]] virtual TapeHint repair_hint(const ParentTexts& entries) const = 0;
  // The parent range a repair's photos are placed with, as the window holds it (both texts empty while its
  // entries are); nullopt for a window of new tapes, whose photos are of new tapes.
  [[nodiscard]] virtual std::optional<ParentTexts> repair_parent() const = 0;

  // An error box with `failure` as `scene` shows it.
  void show_failure(FailureScene scene, const std::exception_ptr& failure);

  // Closing the window ends the program: its running generations are asked to stop at once, and the window's
  // destruction waits for them.
  void closeEvent(QCloseEvent* event) override;

 private:
  const AppFolders folders_;
  WidgetStack stack_;
  QLabel* label_start_ = nullptr;
  QLineEdit* entry_start_ = nullptr;
  QLabel* label_end_ = nullptr;
  QLineEdit* entry_end_ = nullptr;
  QPushButton* btn_open_ = nullptr;
  PrintChoice* print_choice_ = nullptr;
  QPushButton* btn_print_ = nullptr;
  QPushButton* btn_repair_ = nullptr;
  QPushButton* btn_calibrate_ = nullptr;
  QPushButton* btn_help_ = nullptr;
  PhotoRepairPage* repair_page_ = nullptr;
  CalibrationPage* calibration_page_ = nullptr;
  PrintDialog print_dialog_;
  // The last generation that made print files, and their paper.
  struct MadePrintFiles {
    std::shared_ptr<const TapeKind> kind;
    GenerationJob job;
    print::Paper paper;
  };
  std::optional<MadePrintFiles> last_print_;
  std::filesystem::path last_output_dir_;
  // Declared last so that it stops and joins its workers before anything else of the window goes.
  std::unique_ptr<GenerationRunner> runner_;
};

}  // namespace tape
