// The pieces both main windows share: a centred vertical stack of padded widgets, message boxes that never
// block the UI loop, and the frame of a generator window (open-folder button, last output folder, generation
// runner). UI thread only.
#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>

#include "app_folders.h"

class QFont;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QString;
class QVBoxLayout;

namespace tape {

class GenerationRunner;

inline constexpr char ERROR_TITLE[] = "错误";
inline constexpr char INVALID_INPUT_PREFIX[] = "输入的码带长度无效: ";
inline constexpr char GENERAL_FAILURE_PREFIX[] = "发生错误: ";
inline constexpr char NOTHING_TO_OPEN_TEXT[] = "还没有生成码带，或文件夹不存在";
inline constexpr char OPEN_FOLDER_TEXT[] = "打开生成文件夹";

// Arial at `points` points.
[[nodiscard]] QFont arial(int points);

// Children of `parent` in Arial at `points`, named `name` (their object name, by which tests find them).
QLabel* make_label(QWidget* parent, const char* name, const QString& text, int points);
// An entry field wide enough for `characters` digits.
QLineEdit* make_entry(QWidget* parent, const char* name, int points, int characters);
QPushButton* make_button(QWidget* parent, const char* name, const QString& text, int points);

enum class BoxKind { error, information };

// Shows an application-modal box with one OK button and returns at once; the box deletes itself when closed.
// Callers that must learn when it closes connect to its finished signal.
QMessageBox* show_message_box(QWidget* parent, BoxKind kind, const QString& title, const QString& text);

// An error box titled "错误".
void show_error(QWidget* parent, const QString& text);

// Widgets stacked from the top down, each centred across the width with padding outside it. A hidden widget
// keeps its place in the stack but takes no room.
class WidgetStack {
 public:
  // Installs the stack as the layout of `owner`.
  explicit WidgetStack(QWidget* owner);

  // Appends `widget` at the bottom of the stack.
  void pack(QWidget* widget, int pad_x, int pad_y);

  // Moves a packed widget below every other, with the padding it was packed with. REQUIRES: `widget` was
  // packed.
  void move_to_bottom(QWidget* widget);

 private:
  QVBoxLayout* layout_;  // owned by the owner widget
};

// The frame of a main window: title, initial size, the stack, the open-folder button `btn_open` and the last
// output folder, and the runner of its generations. Destroying the window stops its running generations (see
// ~GenerationRunner); closing it ends the program, which then destroys it.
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

 protected:
  GeneratorWindow(const QString& title, int width, int height);

  [[nodiscard]] WidgetStack& stack() { return stack_; }

  // Creates btn_open, hidden; called once, after the window's own widgets so that it follows them.
  void add_open_folder_button();

  // Moves btn_open below every other widget once a generation has finished (it stays hidden before that).
  void keep_open_folder_button_at_bottom();

  // Hands a generation to the runner (loading window, worker, result box). Throws std::system_error when no
  // worker can be started.
  void run_generation(std::function<void(std::stop_token)> generation, std::filesystem::path output_folder);

 private:
  WidgetStack stack_;
  QPushButton* btn_open_ = nullptr;
  std::filesystem::path last_output_dir_;
  // Declared last so that it stops and joins its workers before anything else of the window goes.
  std::unique_ptr<GenerationRunner> runner_;
};

// The whole of a generator program's main: the folders beside the executable, the window `make_window` builds
// for them, and the UI loop until that window is closed. Returns the process's exit status.
int run_generator_program(int argc, char* argv[],
                          const std::function<std::unique_ptr<QWidget>(AppFolders)>& make_window);

}  // namespace tape
