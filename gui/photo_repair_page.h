// The "照片修复" page both main windows open: photos of the damage chosen (a file dialog that opens where the
// last photos were, or dropped on the page), each shown with the columns read outlined and labelled with
// their metres, the labels read and the damage shaded, or the markers found where no strip could be read,
// zoomed with the wheel; what the photos were placed with (the old-tape page's own parent entries, filled
// from its window's, or the new tapes' book); where they lie on which tape and what the labels said, that
// nothing needs repair, that they are of a tape another program makes, or why they cannot be placed, and the
// photos set aside; the proposed piece, whose start and end may be moved and are kept on column edges in
// phase with the laid tape; the paper; and Generate, which makes the piece on the window's runner, asking
// first when it reaches far beyond the damage (a loading window naming its step, then a box with the files,
// the read-back, where to cut the laid tape, and "打开文件夹"). Photos are decoded and read on the runner's
// workers, never on the UI thread. A top-level window of its own, owned by the main window; it opens within
// its screen's available area at 100 to 150 %. UI thread only.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "app_folders.h"
#include "gui_text.h"
#include "print_dialog.h"
#include "repair_view.h"

class QComboBox;
class QHBoxLayout;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tape {

class GenerationRunner;
class PhotoView;
class PrintChoice;

// The page's size when it opens where the screen has room for it (a 1366 x 768 screen at 100 %); smaller
// screens and larger scales get what room there is, the photo view giving up its height first.
inline constexpr int PAGE_WIDTH = 960;
inline constexpr int PAGE_HEIGHT = 660;
// Where the file dialog opens: the folder of the photos chosen last, kept in the program's settings.
inline constexpr char PHOTO_FOLDER_SETTING[] = "repair/photo_folder";

// A parent range as an old-tape window holds it: its two entries as typed.
struct ParentTexts {
  std::string start;
  std::string end;
};

class PhotoRepairPage : public QWidget {
  Q_OBJECT

 public:
  // The parent range of the window that owns the page, read each time the page opens.
  using ParentSource = std::function<ParentTexts()>;
  // What the page's photos are placed with, given its parent entries (which the new-tape page has none of,
  // and gives empty); may throw InvalidInput (entries that hold no parent range), which the page shows.
  using HintSource = std::function<TapeHint(const ParentTexts&)>;

  // The print dialog of the window that owns the page, asked each time a piece is printed.
  using PrintDialogSource = std::function<PrintDialog()>;

  // A window of `owner`, hidden until open_page, that makes pieces of the tapes of `kind` only. With `parent`
  // (the old-tape window's page), the page has parent entries of its own and places photos with the hint
  // `hint` gives for them; without it (the new-tape window's), with the hint `hint` gives for none. Photos
  // are read and pieces made into `folders` on `runner`, which must outlive the page; the result box's
  // "打印修复片" prints the piece through the dialog `print_dialog` gives.
  PhotoRepairPage(QWidget* owner, AppFolders folders, GenerationRunner& runner,
                  std::shared_ptr<const TapeFamily> kind, HintSource hint, ParentSource parent,
                  PrintDialogSource print_dialog = {});

  // Asks the photo reading under way to stop; the runner, which outlives the page, waits for it.
  ~PhotoRepairPage() override;

  // Shows the page in front. On the old-tape page, the window's parent range fills the page's parent entries
  // when the window's entries hold anything; photos already chosen are placed again when that changes what
  // they are placed with.
  void open_page();

  // Reads and places `photos` on a worker; the page shows them once they are read.
  void load_photos(const std::vector<std::filesystem::path>& photos);

  // Opens the file dialog in the folder of the photos chosen last and loads the photos chosen there.
  void on_choose_photos();

  // The page's parent entries were edited: the photos are placed again when what they hold changed.
  void on_parent_edited();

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
  // What the last look came to; none while photos are being read or none were placed.
  [[nodiscard]] std::optional<repair::LookOutcome> outcome() const { return outcome_; }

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

  // What the photos are placed with: the window's hint for the page's parent entries. Throws InvalidInput
  // for parent entries that hold no range.
  [[nodiscard]] TapeHint page_hint() const;
  // Places the photos chosen with the page's hint; with `only_when_changed`, only when it is not the hint
  // they were placed with.
  void place(bool only_when_changed);
  void start_look(const std::vector<std::filesystem::path>& photos, const TapeHint& hint);
  void show_look(std::uint64_t id, const std::shared_ptr<Looked>& looked);
  void show_place(const QString& text, bool refused);
  void show_hint(const QString& text, bool refused);
  void show_piece_text(const QString& text, bool refused);
  void clear_look();
  // The page's rows, top to bottom but for the photo view and the info lines between them.
  [[nodiscard]] QHBoxLayout* photos_row();
  [[nodiscard]] QHBoxLayout* hint_row();
  [[nodiscard]] QHBoxLayout* piece_row();
  [[nodiscard]] QHBoxLayout* make_row();

  const AppFolders folders_;
  GenerationRunner& runner_;
  const std::shared_ptr<const TapeFamily> kind_;
  const HintSource hint_source_;
  const ParentSource parent_source_;
  const PrintDialogSource print_dialog_;

  QPushButton* btn_photos_;
  QComboBox* combo_photo_;
  QPushButton* btn_fit_;
  PhotoView* photo_view_;
  QLineEdit* entry_parent_start_ = nullptr;  // the old-tape page's only
  QLineEdit* entry_parent_end_ = nullptr;
  QLabel* hint_info_;
  QLabel* place_info_;
  QLineEdit* entry_piece_start_;
  QLineEdit* entry_piece_end_;
  QLabel* piece_info_;
  PrintChoice* print_choice_;
  QPushButton* btn_make_piece_;

  bool opened_ = false;  // whether open_page has shown it before
  std::vector<std::filesystem::path> photos_;
  TapeHint hint_;              // the hint the photos were placed with
  bool hint_known_ = false;    // whether they were placed with one
  std::uint64_t look_id_ = 0;  // of the look last started; the answers of earlier ones are dropped
  std::stop_source look_stop_;
  std::vector<QImage> images_;
  std::vector<double> scales_;
  repair::PhotoLook look_;  // what the photos showed, their images released
  std::optional<repair::Survey> survey_;
  std::optional<repair::Piece> piece_;
  std::optional<repair::LookOutcome> outcome_;
};

}  // namespace tape
