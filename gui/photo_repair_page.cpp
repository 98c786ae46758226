/*
 * Builds the repair page and carries photos from choice to finished piece. New photos, edited
 * parent entries and reopening the page meet in place(), which asks for a hint and starts a look
 * on a worker. The worker's answer comes back through show_look, which fills the survey, the
 * outcome and the proposed piece that editing and generating then work from. Each look has a
 * number, and an answer whose number is no longer the latest is dropped. images_ and scales_ run
 * parallel to the look's photos, so one index serves them together.
 */
#include "photo_repair_page.h"

#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSignalBlocker>
#include <QStringList>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <utility>

#include "failure_text.h"
#include "failures.h"
#include "file_system.h"
#include "generation_runner.h"
#include "paper.h"
#include "photo_repair.h"
#include "photo_view.h"
#include "print_choice.h"
#include "print_flow.h"
#include "repair_text.h"
#include "screen_fit.h"
#include "widgets.h"

namespace tape {

namespace {

// The longest side a photo is kept at for showing: finer than any screen shows it whole, and light to paint.
constexpr int SHOWN_SIDE_PX = 2000;
// Lines of text the place of the photos has room for before it scrolls.
constexpr int PLACE_LINES = 4;

// A file Qt names (always with forward slashes) as the system writes it, so that what the page says about it
// names it as Windows Explorer would.
std::filesystem::path photo_path(const QString& file) {
  // toStdString gives UTF-8, which is why the path is built by path_from_utf8: a
  // std::filesystem::path made straight from a narrow string on Windows would read the bytes in
  // the system code page and spoil Chinese names.
  return path_from_utf8(QDir::toNativeSeparators(file).toStdString());
}

constexpr char REFUSAL_COLOUR[] = "#b00000";
constexpr char INFO_COLOUR[] = "#202020";

// `image` (8-bit grey) as shown, and the share of its pixels kept.
std::pair<QImage, double> shown_image(const cv::Mat& image) {
  // A photo without pixels still yields an entry, a null image with scale 1, so the positions of
  // later photos do not shift. show_photo tests for the null image.
  if (image.empty()) return {QImage(), 1};
  // This QImage only borrows the matrix's memory. The row step is passed because rows may be
  // padded. What is returned must own its pixels, hence copy() or scaled() below, since start_look
  // releases the matrix right afterwards.
  const QImage whole(image.data, image.cols, image.rows, static_cast<qsizetype>(image.step),
                     QImage::Format_Grayscale8);
  const int side = std::max(image.cols, image.rows);
  if (side <= SHOWN_SIDE_PX) return {whole.copy(), 1};
  const double scale = static_cast<double>(SHOWN_SIDE_PX) / side;
  // A 4000 x 3000 photo gets scale 0.5 and becomes 2000 x 1500. The floor of 1 matters for very
  // thin images: 10000 x 3 has scale 0.2, and 3 * 0.2 would truncate to a height of 0, which makes
  // a null image.
  return {whole.scaled(std::max(1, static_cast<int>(image.cols * scale)),
                       std::max(1, static_cast<int>(image.rows * scale)), Qt::IgnoreAspectRatio,
                       Qt::SmoothTransformation),
          scale};
}

// Changes a copy of the label's palette and sets it back, so the other colour roles stay as they
// were.
void set_colour(QLabel* label, const char* colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor(QString::fromUtf8(colour)));
  label->setPalette(palette);
}

QLabel* make_info(QWidget* parent, const char* name) {
  QLabel* info = make_label(parent, name, QString(), 11);
  info->setWordWrap(true);
  info->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return info;
}

// `info` in a frame of PLACE_LINES lines that scrolls when the text is longer (a refusal naming many places).
QScrollArea* scrolling(QWidget* parent, QLabel* info) {
  auto* area = new QScrollArea(parent);
  area->setObjectName(QStringLiteral("place_scroll"));
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  area->setWidget(info);
  // The height is fixed from the label's own font, so a long refusal scrolls instead of pushing
  // the photo view smaller. With a line spacing of 18 pixels it is 4 * 18 + 4 = 76.
  area->setFixedHeight(PLACE_LINES * info->fontMetrics().lineSpacing() + 4);
  return area;
}

}  // namespace

// The rows are built from top to bottom, and each builder also creates the widgets it places. An
// empty `print_dialog` falls back to system_print_dialog, so print_dialog_ can be called without a
// check.
PhotoRepairPage::PhotoRepairPage(QWidget* owner, AppFolders folders, GenerationRunner& runner,
                                 std::shared_ptr<const TapeFamily> kind, HintSource hint, ParentSource parent,
                                 PrintDialogSource print_dialog)
    : QWidget(owner, Qt::Window),
      folders_(std::move(folders)),
      runner_(runner),
      kind_(std::move(kind)),
      hint_source_(std::move(hint)),
      parent_source_(std::move(parent)),
      print_dialog_(print_dialog ? std::move(print_dialog) : PrintDialogSource(system_print_dialog)) {
  setObjectName(QStringLiteral("repair_page"));
  setWindowTitle(QString::fromUtf8(REPAIR_TITLE));
  setAcceptDrops(true);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(photos_row());
  photo_view_ = new PhotoView(this);
  layout->addWidget(photo_view_, 1);
  layout->addLayout(hint_row());
  place_info_ = make_info(this, "place_info");
  layout->addWidget(scrolling(this, place_info_));
  layout->addLayout(piece_row());
  piece_info_ = make_info(this, "piece_info");
  layout->addWidget(piece_info_);
  layout->addLayout(make_row());

  // Must come after the rows: clear_look touches the piece entries, the photo box, the piece line
  // and the make button, whose pointers have no initial value until then.
  clear_look();
  photo_view_->show_text(QString::fromUtf8(NO_PHOTOS_TEXT));
  // The parent entries start empty: nothing to refuse yet.
  show_hint(qt_text(repair::hint_text(page_hint())), false);

  connect(btn_photos_, &QPushButton::clicked, this, &PhotoRepairPage::on_choose_photos);
  connect(combo_photo_, &QComboBox::currentIndexChanged, this, &PhotoRepairPage::show_photo);
  connect(btn_fit_, &QPushButton::clicked, photo_view_, &PhotoView::fit_to_window);
  // editingFinished comes on Return or when the focus leaves, not from setText, so on_piece_edited
  // can write the adjusted ends back into the entries without calling itself again.
  connect(entry_piece_start_, &QLineEdit::editingFinished, this, &PhotoRepairPage::on_piece_edited);
  connect(entry_piece_end_, &QLineEdit::editingFinished, this, &PhotoRepairPage::on_piece_edited);
  connect(btn_make_piece_, &QPushButton::clicked, this, &PhotoRepairPage::on_generate);
}

// The photos: the button that chooses them, the drop hint, the photo shown and the button that fits it.
QHBoxLayout* PhotoRepairPage::photos_row() {
  btn_photos_ = make_button(this, "btn_photos", QString::fromUtf8(CHOOSE_PHOTOS_TEXT), 12);
  auto* label_drop = make_label(this, "label_drop", QString::fromUtf8(DROP_PHOTOS_TEXT), 11);
  combo_photo_ = new QComboBox(this);
  combo_photo_->setObjectName(QStringLiteral("combo_photo"));
  combo_photo_->setFont(arial(11));
  // Stays hidden until show_look has more than one photo to choose between.
  combo_photo_->hide();
  btn_fit_ = make_button(this, "btn_fit", QString::fromUtf8(FIT_PHOTO_TEXT), 11);
  auto* row = new QHBoxLayout;
  row->addWidget(btn_photos_);
  row->addWidget(label_drop);
  row->addStretch(1);
  row->addWidget(combo_photo_);
  row->addWidget(btn_fit_);
  return row;
}

// What the photos are placed with: the parent entries (the old-tape page's only) and the line saying it.
QHBoxLayout* PhotoRepairPage::hint_row() {
  auto* row = new QHBoxLayout;
  // Without a parent source the two entry pointers stay null. page_hint and open_page test
  // parent_source_ in the same way before they use them.
  if (parent_source_) {
    auto* label_parent_start =
        make_label(this, "label_parent_start", QString::fromUtf8(PARENT_START_TEXT), 12);
    entry_parent_start_ = make_entry(this, "entry_parent_start", 12, 10);
    auto* label_parent_end = make_label(this, "label_parent_end", QString::fromUtf8(PARENT_END_TEXT), 12);
    entry_parent_end_ = make_entry(this, "entry_parent_end", 12, 10);
    row->addWidget(label_parent_start);
    row->addWidget(entry_parent_start_);
    row->addSpacing(20);
    row->addWidget(label_parent_end);
    row->addWidget(entry_parent_end_);
    row->addSpacing(20);
    connect(entry_parent_start_, &QLineEdit::editingFinished, this, &PhotoRepairPage::on_parent_edited);
    connect(entry_parent_end_, &QLineEdit::editingFinished, this, &PhotoRepairPage::on_parent_edited);
  }
  hint_info_ = make_info(this, "hint_info");
  row->addWidget(hint_info_, 1);
  return row;
}

// The piece's two ends, as proposed and as edited.
QHBoxLayout* PhotoRepairPage::piece_row() {
  auto* label_piece_start = make_label(this, "label_piece_start", QString::fromUtf8(PIECE_START_TEXT), 12);
  entry_piece_start_ = make_entry(this, "entry_piece_start", 12, 10);
  auto* label_piece_end = make_label(this, "label_piece_end", QString::fromUtf8(PIECE_END_TEXT), 12);
  entry_piece_end_ = make_entry(this, "entry_piece_end", 12, 10);
  auto* row = new QHBoxLayout;
  row->addWidget(label_piece_start);
  row->addWidget(entry_piece_start_);
  row->addSpacing(20);
  row->addWidget(label_piece_end);
  row->addWidget(entry_piece_end_);
  row->addStretch(1);
  return row;
}

// The piece's paper and the button that makes it.
QHBoxLayout* PhotoRepairPage::make_row() {
  print_choice_ = new PrintChoice(this, PrintChoice::Use::repair_piece);
  print_choice_->setObjectName(QStringLiteral("repair_print_choice"));
  btn_make_piece_ = make_button(this, "btn_make_piece", QString::fromUtf8(MAKE_PIECE_TEXT), 13);
  auto* row = new QHBoxLayout;
  row->addWidget(print_choice_);
  row->addStretch(1);
  row->addWidget(btn_make_piece_);
  return row;
}

// This only asks and does not wait. An answer that still arrives finds the QPointer taken in
// start_look null and does nothing.
PhotoRepairPage::~PhotoRepairPage() { look_stop_.request_stop(); }

void PhotoRepairPage::open_page() {
  if (parent_source_) {
    const ParentTexts parent = parent_source_();
    // One filled entry is enough to overwrite both: a window holding only a start also empties the
    // page's end. When both are empty, what was typed on the page is kept.
    if (!parent.start.empty() || !parent.end.empty()) {
      entry_parent_start_->setText(qt_text(parent.start));
      entry_parent_end_->setText(qt_text(parent.end));
    }
  }
  // Where it opens the first time; after that where its user left it.
  if (!opened_) {
    opened_ = true;
    show_on_screen(this, QSize(PAGE_WIDTH, PAGE_HEIGHT));
  } else {
    show();
  }
  raise();
  activateWindow();
  // Setting the entries from code raises no editingFinished, so the new range has to be placed
  // here. With an unchanged hint the results already shown stay.
  place(true);
}

void PhotoRepairPage::on_choose_photos() {
  // Qt does not support exceptions leaving a slot, so whatever is thrown is shown here.
  try {
    QSettings settings;
    const QString folder = settings.value(QString::fromUtf8(PHOTO_FOLDER_SETTING)).toString();
    const QStringList chosen = QFileDialog::getOpenFileNames(this, QString::fromUtf8(PHOTO_DIALOG_TITLE),
                                                             folder, QString::fromUtf8(PHOTO_FILTER_TEXT));
    // A cancelled dialog gives an empty list, which leaves both the current photos and the
    // remembered folder as they were.
    if (chosen.isEmpty()) return;
    // The folder is stored before the photos are read, so it is remembered even when they turn out
    // to be unusable.
    settings.setValue(QString::fromUtf8(PHOTO_FOLDER_SETTING), QFileInfo(chosen.front()).absolutePath());
    std::vector<std::filesystem::path> photos;
    for (const QString& file : chosen) photos.push_back(photo_path(file));
    load_photos(photos);
  } catch (...) {
    show_current_failure(this, FailureScene::photo_locate);
  }
}

void PhotoRepairPage::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  // One local file among the dragged items is enough; dropEvent leaves out the others. Unless the
  // drag is accepted here, Qt delivers no drop. File types are not checked at this point.
  if (std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); })) {
    event->acceptProposedAction();
  }
}

void PhotoRepairPage::dropEvent(QDropEvent* event) {
  try {
    std::vector<std::filesystem::path> photos;
    for (const QUrl& url : event->mimeData()->urls()) {
      if (url.isLocalFile()) photos.push_back(photo_path(url.toLocalFile()));
    }
    if (photos.empty()) return;
    event->acceptProposedAction();
    load_photos(photos);
  } catch (...) {
    show_current_failure(this, FailureScene::photo_locate);
  }
}

void PhotoRepairPage::load_photos(const std::vector<std::filesystem::path>& photos) {
  photos_ = photos;
  // Passes false because the photos are new: with true, an unchanged hint would make place()
  // return and the former photos' results would stay on the page.
  place(false);
}

// The signal also comes when an entry is merely left, so a look starts only if the hint now says
// something else.
void PhotoRepairPage::on_parent_edited() { place(true); }

// Reads the entries afresh at each call, so the hint belongs to what is typed now, while hint_
// keeps the one the last look was started with.
TapeHint PhotoRepairPage::page_hint() const {
  if (!parent_source_) return hint_source_({});
  return hint_source_({entry_parent_start_->text().toStdString(), entry_parent_end_->text().toStdString()});
}

void PhotoRepairPage::place(bool only_when_changed) {
  TapeHint hint;
  try {
    hint = page_hint();
  } catch (...) {
    // Entries that hold no parent range: the photos wait until they are mended.
    ++look_id_;
    look_stop_.request_stop();
    // The look's results are cleared below, so the old hint must not count as known. Otherwise,
    // typing the former range again would look unchanged and the photos would never be placed
    // again.
    hint_known_ = false;
    clear_look();
    show_hint(current_failure_text(FailureScene::photo_locate), true);
    if (!photos_.empty()) {
      photo_view_->show_text(QString::fromUtf8(PLACE_WAITS_TEXT));
      show_place(QString::fromUtf8(PLACE_WAITS_TEXT), true);
    }
    return;
  }
  // The hint line is renewed even when no look follows, which also removes an earlier refusal.
  show_hint(qt_text(repair::hint_text(hint)), false);
  if (photos_.empty() || (only_when_changed && hint_known_ && hint.says_the_same(hint_))) return;
  start_look(photos_, hint);
}

// Records the hint, takes a new number and empties the page before handing the work over, so
// nothing from the former look can be edited or generated while the photos are read.
void PhotoRepairPage::start_look(const std::vector<std::filesystem::path>& photos, const TapeHint& hint) {
  hint_ = hint;
  hint_known_ = true;
  const std::uint64_t id = ++look_id_;
  clear_look();
  photo_view_->show_text(QString::fromUtf8(READING_PHOTOS_TEXT));
  show_place(QString::fromUtf8(READING_PHOTOS_TEXT), false);

  // An earlier look is not waited for: it stops after its photo, and its answer is dropped.
  look_stop_.request_stop();
  // The worker carries this guarded pointer but does not look through it; only the function it
  // returns touches the page, after checking that the page still exists.
  const QPointer<PhotoRepairPage> page(this);
  try {
    // Photos and hint are captured as copies, since the page's own may be replaced while the
    // worker runs. The assignment makes look_stop_ control this look from now on.
    look_stop_ = runner_.run_in_background([page, id, photos, hint](std::stop_token stop) {
      // Shared because std::function may copy its callable: the copies then share one result
      // instead of duplicating the images.
      auto looked = std::make_shared<Looked>();
      looked->look = repair::look_at_photos(photos, hint, stop);
      for (repair::PhotoSeen& seen : looked->look.photos) {
        auto [image, scale] = shown_image(seen.image);
        looked->images.push_back(std::move(image));
        looked->scales.push_back(scale);
        // Frees the full-size pixels once the smaller image owns its own, so a set of large photos
        // does not stay in memory at full size.
        seen.image.release();
      }
      return std::function<void()>([page, id, looked] {
        if (page) page->show_look(id, looked);
      });
    });
  } catch (...) {
    show_place(current_failure_text(FailureScene::photo_locate), true);
  }
}

void PhotoRepairPage::show_look(std::uint64_t id, const std::shared_ptr<Looked>& looked) {
  // If look 3 is still running when new photos start look 4, the answer numbered 3 is dropped here
  // and only 4 fills the page.
  if (id != look_id_) return;
  try {
    // The images and scales are moved out, but the look is copied, because it is still read below
    // for the description and the file names.
    images_ = std::move(looked->images);
    scales_ = std::move(looked->scales);
    look_ = looked->look;
    survey_ = looked->look.survey;
    const repair::LookSaid said = repair::describe_look(looked->look, hint_, *kind_);
    outcome_ = said.outcome;
    const bool placed =
        said.outcome == repair::LookOutcome::piece || said.outcome == repair::LookOutcome::nothing_to_repair;
    show_place(qt_text(said.text), !placed);
    // Without a proposed piece the entries stay empty, as clear_look left them, and they and the
    // button stay disabled.
    piece_ = said.piece;
    if (piece_) {
      entry_piece_start_->setText(qt_text(repair::column_edge_text(piece_->first_column)));
      entry_piece_end_->setText(qt_text(repair::column_edge_text(piece_->end_column)));
      show_piece_text(qt_text(repair::piece_line(*piece_)), false);
    }
    entry_piece_start_->setEnabled(piece_.has_value());
    entry_piece_end_->setEnabled(piece_.has_value());
    btn_make_piece_->setEnabled(piece_.has_value());

    // Clearing and filling the box changes its current index, which would call show_photo while
    // the list is half built. Blocked, the first photo is shown once, by the call at the end.
    const QSignalBlocker quiet(combo_photo_);
    combo_photo_->clear();
    for (const repair::PhotoSeen& seen : looked->look.photos)
      combo_photo_->addItem(qt_text(path_text(seen.path.filename())));
    combo_photo_->setVisible(looked->look.photos.size() > 1);
    show_photo(0);
  } catch (...) {
    show_place(current_failure_text(FailureScene::photo_locate), true);
  }
}

void PhotoRepairPage::show_photo(int index) {
  // The box reports -1 when it has no current item. The sign is tested before the cast, which
  // would turn -1 into a huge index. The same check makes show_photo(0) harmless when there are no
  // photos.
  if (index < 0 || static_cast<std::size_t>(index) >= images_.size()) return;
  const auto at = static_cast<std::size_t>(index);
  if (images_[at].isNull()) {
    photo_view_->show_text(qt_text(path_text(photos_.at(at))));
    return;
  }
  // piece_ is passed at each call, so showing the photo again is what redraws its marks after an
  // edit.
  photo_view_->show_photo(images_[at], scales_[at], repair::photo_marks(look_, at, piece_));
}

void PhotoRepairPage::on_piece_edited() {
  // Both values are reset while photos are being read, so an edit signal arriving then is ignored.
  if (!survey_ || outcome_ != repair::LookOutcome::piece) return;
  try {
    piece_ = repair::piece_between(entry_piece_start_->text().toStdString(),
                                   entry_piece_end_->text().toStdString(), survey_->place, hint_);
    // Writes back the ends the piece really got, which may differ from what was typed because they
    // lie on column edges.
    entry_piece_start_->setText(qt_text(repair::column_edge_text(piece_->first_column)));
    entry_piece_end_->setText(qt_text(repair::column_edge_text(piece_->end_column)));
    show_piece_text(qt_text(repair::piece_line(*piece_)), false);
  } catch (...) {
    // Only the piece is dropped. The survey, the outcome and the enabled entries stay, so the user
    // can correct the text and get a piece again without another look.
    piece_.reset();
    show_piece_text(current_failure_text(FailureScene::photo_repair), true);
  }
  show_photo(std::max(0, combo_photo_->currentIndex()));
}

void PhotoRepairPage::on_generate() {
  if (!survey_ || outcome_ != repair::LookOutcome::piece) return;
  print::Paper paper;
  try {
    // The paper is read in a try of its own so that a bad size is reported as a paper failure.
    // With no print paper chosen the piece is made for A4.
    paper = print_choice_->paper().value_or(print::parse_paper("a4"));
  } catch (...) {
    show_current_failure(this, FailureScene::print_paper);
    return;
  }
  try {
    // Worked out again from the entries instead of taken from piece_, so ends that hold no piece
    // throw here and their reason is shown.
    const repair::Piece piece =
        repair::piece_between(entry_piece_start_->text().toStdString(),
                              entry_piece_end_->text().toStdString(), survey_->place, hint_);
    // Holds copies of the survey, hint, piece and paper, so what is made is what the question was
    // about, even if another look has replaced the page's own values by then. It has its own try
    // because it may be called from the question box, where the outer one need not be in force.
    const auto make = [this, survey = *survey_, hint = hint_, piece, paper] {
      try {
        // The print file the worker made, for the box's button, which the box shows only afterwards.
        const auto made = std::make_shared<std::filesystem::path>();
        const QPointer<PhotoRepairPage> page(this);
        // Makes the same piece again on another paper. It captures values only, not the page, so
        // it does not depend on the page's current state.
        const auto remake = [survey, hint, piece, folders = folders_](
                                const print::Paper& other, std::stop_token stop, JobProgress& progress) {
          return std::vector<std::filesystem::path>{
              repair::make_piece(survey, hint, piece, other, folders, &progress, std::move(stop)).print_file};
        };
        const BoxButton print_piece{
            PRINT_PIECE_TEXT, "btn_print_piece", [page, made, paper, remake] {
              // The box may still be open when the page is gone, so the page is checked when the
              // button is pressed.
              if (!page) return;
              // The inner function reads `made` when it is called. Copying the path while the
              // button is set up would give an empty one, because the worker has not yet written
              // it.
              print_through_dialog(
                  page, page->runner_, page->print_dialog_(), paper,
                  [made](std::stop_token) { return std::vector<std::filesystem::path>{*made}; }, remake);
            }};
        runner_.run_reporting(
            [survey, hint, piece, paper, folders = folders_, made](std::stop_token stop,
                                                                   JobProgress& progress) {
              const repair::RepairResult result =
                  repair::make_piece(survey, hint, piece, paper, folders, &progress, std::move(stop));
              *made = result.print_file;
              // The cutting advice is worked out from the captured piece and survey, so it fits
              // the files just made.
              return repair::repair_result_text(result) + "\n" + repair::cut_text(piece, survey.place, hint);
            },
            folders_.output_folder, FailureScene::photo_repair, {print_piece});
      } catch (...) {
        show_current_failure(this, FailureScene::photo_repair);
      }
    };
    // A piece far longer than the damage is more often a typo in its ends than a wish: asked first.
    if (repair::columns_beyond_damage(piece, survey_->place) > repair::LONG_PIECE_COLUMNS) {
      ask(this, QString::fromUtf8(LONG_PIECE_TITLE),
          qt_text(repair::long_piece_question(piece, survey_->place)), make);
    } else {
      // Reached also when the piece goes exactly LONG_PIECE_COLUMNS beyond the damage: only more
      // than that is asked about.
      make();
    }
  } catch (...) {
    show_current_failure(this, FailureScene::photo_repair);
  }
}

// The colour is set with each text, so the red of a refusal does not stay on the next message.
void PhotoRepairPage::show_place(const QString& text, bool refused) {
  place_info_->setText(text);
  set_colour(place_info_, refused ? REFUSAL_COLOUR : INFO_COLOUR);
}

void PhotoRepairPage::show_hint(const QString& text, bool refused) {
  hint_info_->setText(text);
  set_colour(hint_info_, refused ? REFUSAL_COLOUR : INFO_COLOUR);
}

void PhotoRepairPage::show_piece_text(const QString& text, bool refused) {
  piece_info_->setText(text);
  set_colour(piece_info_, refused ? REFUSAL_COLOUR : INFO_COLOUR);
}

// Drops what the last look gave but keeps photos_, hint_ and the look number. The place line is
// left alone too, so callers that need a new one write it afterwards.
void PhotoRepairPage::clear_look() {
  images_.clear();
  scales_.clear();
  look_ = {};
  survey_.reset();
  piece_.reset();
  outcome_.reset();
  // The results above are reset first, so if an entry signals an edit while losing the focus,
  // on_piece_edited finds no survey and returns.
  entry_piece_start_->clear();
  entry_piece_end_->clear();
  entry_piece_start_->setEnabled(false);
  entry_piece_end_->setEnabled(false);
  piece_info_->clear();
  btn_make_piece_->setEnabled(false);
  // Emptying the box would otherwise signal index -1 to show_photo.
  const QSignalBlocker quiet(combo_photo_);
  combo_photo_->clear();
  combo_photo_->hide();
}

}  // namespace tape
