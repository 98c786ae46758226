// The window of Brindlex_back, the old-tape generator: a parent page that generates whole tapes and a
// sub-tape page that generates stretches of a parent tape, the two sharing one set of widgets. UI thread
// only.
#pragma once

#include <optional>
#include <utility>

#include "app_folders.h"
#include "generation_job.h"
#include "window_support.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tape::old_tape {

inline constexpr char WINDOW_TITLE[] = "旧码带生成器";
inline constexpr char PARENT_START_TEXT[] = "请输入码带起点(m):";
inline constexpr char PARENT_END_TEXT[] = "请输入码带终点(m):";
inline constexpr char SUB_START_TEXT[] = "请输入子码带起点(m):";
inline constexpr char SUB_END_TEXT[] = "请输入子码带终点(m):";
inline constexpr char NO_PARENT_PREFIX[] = "请先输入有效的母码带起点和终点: ";

class OldTapeWindow : public GeneratorWindow {
  Q_OBJECT

 public:
  enum class Mode { parent, sub };

  // Code pages are read from folders.code_folder, documents written into folders.output_folder.
  explicit OldTapeWindow(AppFolders folders);

  [[nodiscard]] Mode mode() const { return mode_; }
  // Set by show_sub_page; kept after returning to the parent page.
  [[nodiscard]] const std::optional<std::pair<double, double>>& parent_range() const { return parent_range_; }

  // Generate: plans the parent tape or the sub-tape of the entries and starts it, or shows why not.
  void on_generate();
  // Switches to the sub-tape page when the entries hold a valid parent range.
  void show_sub_page();
  // Switches back, refilling the entries with the parent range.
  void show_parent_page();
  // Hands a planned job to the runner. Throws std::system_error when no worker can be started.
  void start_generate(const GenerationJob& job);

 private:
  const AppFolders folders_;
  Mode mode_ = Mode::parent;
  std::optional<std::pair<double, double>> parent_range_;

  QLabel* label_start_;
  QLineEdit* entry_start_;
  QLabel* label_end_;
  QLineEdit* entry_end_;
  QLabel* parent_info_;
  QPushButton* btn_generate_;
  QPushButton* btn_sub_;
  QPushButton* btn_back_;
};

}  // namespace tape::old_tape
