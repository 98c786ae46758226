// The "照片修复" page both main windows open: photos of the damage chosen (a file dialog, or dropped on the
// page), each shown with the columns read outlined and labelled with their metres and the damage shaded;
// where they lie on which tape, or why that cannot be told; the proposed piece, whose start and end may be
// moved and are kept on column edges; the paper; and Generate, which makes the piece on the window's runner
// (loading window, then a box naming the files and the read-back). Photos are decoded and read on workers,
// never on the UI thread. A top-level window of its own, owned by the main window. UI thread only.
#pragma once

#include <QImage>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "app_folders.h"
#include "repair_view.h"

class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tape {

class GenerationRunner;
class PhotoView;
class PrintChoice;

inline constexpr char REPAIR_TITLE[] = "照片修复";
inline constexpr char CHOOSE_PHOTOS_TEXT[] = "选择照片...";
inline constexpr char DROP_PHOTOS_TEXT[] = "或把照片拖到这里";
inline constexpr char NO_PHOTOS_TEXT[] = "请选择损坏处的照片（两侧各带至少两列完好的码），或把照片拖到这里";
inline constexpr char READING_PHOTOS_TEXT[] = "正在读取照片......";
inline constexpr char PHOTO_DIALOG_TITLE[] = "选择损坏处的照片";
inline constexpr char PHOTO_FILTER_TEXT[] =
    "照片 (*.jpg *.jpeg *.png *.bmp *.tif *.tiff *.webp);;所有文件 (*)";
inline constexpr char PIECE_START_TEXT[] = "修复片起点(m):";
inline constexpr char PIECE_END_TEXT[] = "修复片终点(m):";
inline constexpr char MAKE_PIECE_TEXT[] = "生成修复片";

class PhotoRepairPage : public QWidget {
  Q_OBJECT

 public:
  // What the window says of the tape when photos are placed; may throw InvalidInput (entries that hold no
  // parent range), which the page shows as the photos' refusal.
  using HintSource = std::function<TapeHint()>;

  // A window of `owner`, hidden until open_page. Pieces are made into `folders` on `runner`, which must
  // outlive the page.
  PhotoRepairPage(QWidget* owner, AppFolders folders, GenerationRunner& runner, HintSource hint);

  // Stops the photo workers and waits for them (each stops after the photo it is reading).
  ~PhotoRepairPage() override;

  // Shows the page in front; photos already chosen are placed again when the window's hint has changed.
  void open_page();

  // Reads and places `photos` on a worker; the page shows them once they are read.
  void load_photos(const std::vector<std::filesystem::path>& photos);

  // Opens the file dialog and loads the photos chosen there.
  void on_choose_photos();

  // Moves the piece to the column edges nearest the two entries, or says why it cannot be there.
  void on_piece_edited();

  // Makes the piece on the runner, or shows why not.
  void on_generate();

  // Shows photo `index` of those chosen with its marks.
  void show_photo(int index);

  // Where the photos chosen lie; none until they are read and placed.
  [[nodiscard]] const std::optional<repair::Survey>& survey() const { return survey_; }
  // The piece the entries hold; none while they hold no piece of that tape.
  [[nodiscard]] const std::optional<repair::Piece>& piece() const { return piece_; }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // What a worker hands back: the look, and each photo's image as shown with its scale.
  struct Looked {
    repair::PhotoLook look;
    std::vector<QImage> images;
    std::vector<double> scales;
  };
  struct Worker {
    std::atomic<bool> finished{false};
    std::jthread thread;
  };

  // Places the photos chosen with the window's hint; with `only_when_changed`, only when it is not the hint
  // they were placed with.
  void place(bool only_when_changed);
  void start_look(const std::vector<std::filesystem::path>& photos, const TapeHint& hint);
  void show_look(std::uint64_t id, const std::shared_ptr<Looked>& looked);
  void show_place(const QString& text, bool refused);
  void show_piece_text(const QString& text, bool refused);
  void clear_look();

  const AppFolders folders_;
  GenerationRunner& runner_;
  const HintSource hint_source_;

  QPushButton* btn_photos_;
  QComboBox* combo_photo_;
  PhotoView* photo_view_;
  QLabel* place_info_;
  QLineEdit* entry_piece_start_;
  QLineEdit* entry_piece_end_;
  QLabel* piece_info_;
  PrintChoice* print_choice_;
  QPushButton* btn_make_piece_;

  std::vector<std::filesystem::path> photos_;
  TapeHint hint_;              // the hint the photos were placed with
  bool hint_known_ = false;    // whether they were placed with one
  std::uint64_t look_id_ = 0;  // of the look last started; the answers of earlier ones are dropped
  std::vector<QImage> images_;
  std::vector<double> scales_;
  repair::PhotoLook look_;  // what the photos showed, their images released
  std::optional<repair::Survey> survey_;
  std::optional<repair::Piece> piece_;

  // Declared last so that the workers stop and are joined before anything else of the page goes.
  std::list<Worker> workers_;
};

}  // namespace tape
