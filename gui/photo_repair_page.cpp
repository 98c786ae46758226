#include "photo_repair_page.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QMimeData>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringList>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <utility>

#include "console.h"
#include "failure_text.h"
#include "failures.h"
#include "file_system.h"
#include "generation_runner.h"
#include "paper.h"
#include "photo_repair.h"
#include "photo_view.h"
#include "print_choice.h"
#include "repair_text.h"
#include "widgets.h"

namespace tape {

namespace {

// The longest side a photo is kept at for showing: finer than any screen shows it, and light to paint.
constexpr int SHOWN_SIDE_PX = 2000;

constexpr char REFUSAL_COLOUR[] = "#b00000";
constexpr char INFO_COLOUR[] = "#202020";

// `image` (8-bit grey) as shown, and the share of its pixels kept.
std::pair<QImage, double> shown_image(const cv::Mat& image) {
  if (image.empty()) return {QImage(), 1};
  const QImage whole(image.data, image.cols, image.rows, static_cast<qsizetype>(image.step),
                     QImage::Format_Grayscale8);
  const int side = std::max(image.cols, image.rows);
  if (side <= SHOWN_SIDE_PX) return {whole.copy(), 1};
  const double scale = static_cast<double>(SHOWN_SIDE_PX) / side;
  return {whole.scaled(std::max(1, static_cast<int>(image.cols * scale)),
                       std::max(1, static_cast<int>(image.rows * scale)), Qt::IgnoreAspectRatio,
                       Qt::SmoothTransformation),
          scale};
}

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

}  // namespace

PhotoRepairPage::PhotoRepairPage(QWidget* owner, AppFolders folders, GenerationRunner& runner,
                                 HintSource hint)
    : QWidget(owner, Qt::Window),
      folders_(std::move(folders)),
      runner_(runner),
      hint_source_(std::move(hint)) {
  setObjectName(QStringLiteral("repair_page"));
  setWindowTitle(QString::fromUtf8(REPAIR_TITLE));
  resize(900, 720);
  setAcceptDrops(true);

  btn_photos_ = make_button(this, "btn_photos", QString::fromUtf8(CHOOSE_PHOTOS_TEXT), 12);
  auto* label_drop = make_label(this, "label_drop", QString::fromUtf8(DROP_PHOTOS_TEXT), 11);
  combo_photo_ = new QComboBox(this);
  combo_photo_->setObjectName(QStringLiteral("combo_photo"));
  combo_photo_->setFont(arial(11));
  combo_photo_->hide();
  photo_view_ = new PhotoView(this);
  place_info_ = make_info(this, "place_info");
  auto* label_piece_start = make_label(this, "label_piece_start", QString::fromUtf8(PIECE_START_TEXT), 12);
  entry_piece_start_ = make_entry(this, "entry_piece_start", 12, 10);
  auto* label_piece_end = make_label(this, "label_piece_end", QString::fromUtf8(PIECE_END_TEXT), 12);
  entry_piece_end_ = make_entry(this, "entry_piece_end", 12, 10);
  piece_info_ = make_info(this, "piece_info");
  print_choice_ = new PrintChoice(this, PrintChoice::Use::repair_piece);
  print_choice_->setObjectName(QStringLiteral("repair_print_choice"));
  btn_make_piece_ = make_button(this, "btn_make_piece", QString::fromUtf8(MAKE_PIECE_TEXT), 13);

  auto* layout = new QVBoxLayout(this);
  auto* photos_row = new QHBoxLayout;
  photos_row->addWidget(btn_photos_);
  photos_row->addWidget(label_drop);
  photos_row->addStretch(1);
  photos_row->addWidget(combo_photo_);
  layout->addLayout(photos_row);
  layout->addWidget(photo_view_, 1);
  layout->addWidget(place_info_);
  auto* piece_row = new QHBoxLayout;
  piece_row->addWidget(label_piece_start);
  piece_row->addWidget(entry_piece_start_);
  piece_row->addSpacing(20);
  piece_row->addWidget(label_piece_end);
  piece_row->addWidget(entry_piece_end_);
  piece_row->addStretch(1);
  layout->addLayout(piece_row);
  layout->addWidget(piece_info_);
  auto* make_row = new QHBoxLayout;
  make_row->addWidget(print_choice_);
  make_row->addStretch(1);
  make_row->addWidget(btn_make_piece_);
  layout->addLayout(make_row);

  clear_look();
  photo_view_->show_text(QString::fromUtf8(NO_PHOTOS_TEXT));

  connect(btn_photos_, &QPushButton::clicked, this, &PhotoRepairPage::on_choose_photos);
  connect(combo_photo_, &QComboBox::currentIndexChanged, this, &PhotoRepairPage::show_photo);
  connect(entry_piece_start_, &QLineEdit::editingFinished, this, &PhotoRepairPage::on_piece_edited);
  connect(entry_piece_end_, &QLineEdit::editingFinished, this, &PhotoRepairPage::on_piece_edited);
  connect(btn_make_piece_, &QPushButton::clicked, this, &PhotoRepairPage::on_generate);
}

PhotoRepairPage::~PhotoRepairPage() {
  for (Worker& worker : workers_) worker.thread.request_stop();
  workers_.clear();
}

void PhotoRepairPage::open_page() {
  show();
  raise();
  activateWindow();
  if (!photos_.empty()) place(true);
}

void PhotoRepairPage::on_choose_photos() {
  try {
    const QStringList chosen = QFileDialog::getOpenFileNames(this, QString::fromUtf8(PHOTO_DIALOG_TITLE),
                                                             QString(), QString::fromUtf8(PHOTO_FILTER_TEXT));
    std::vector<std::filesystem::path> photos;
    for (const QString& file : chosen) photos.push_back(path_from_utf8(file.toStdString()));
    if (!photos.empty()) load_photos(photos);
  } catch (...) {
    show_error(this, qt_text(shown_failure(FailureScene::photo_locate, std::current_exception()).text));
  }
}

void PhotoRepairPage::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); })) {
    event->acceptProposedAction();
  }
}

void PhotoRepairPage::dropEvent(QDropEvent* event) {
  try {
    std::vector<std::filesystem::path> photos;
    for (const QUrl& url : event->mimeData()->urls()) {
      if (url.isLocalFile()) photos.push_back(path_from_utf8(url.toLocalFile().toStdString()));
    }
    if (photos.empty()) return;
    event->acceptProposedAction();
    load_photos(photos);
  } catch (...) {
    show_error(this, qt_text(shown_failure(FailureScene::photo_locate, std::current_exception()).text));
  }
}

void PhotoRepairPage::load_photos(const std::vector<std::filesystem::path>& photos) {
  photos_ = photos;
  place(false);
}

void PhotoRepairPage::place(bool only_when_changed) {
  TapeHint hint;
  try {
    hint = hint_source_();
  } catch (...) {
    // Entries that hold no parent range: the photos wait until they are mended and the page is opened again.
    ++look_id_;
    hint_known_ = false;
    clear_look();
    const QString refusal = qt_text(shown_failure(FailureScene::photo_locate, std::current_exception()).text);
    photo_view_->show_text(refusal);
    show_place(refusal, true);
    return;
  }
  if (only_when_changed && hint_known_ && hint.says_the_same(hint_)) return;
  start_look(photos_, hint);
}

void PhotoRepairPage::start_look(const std::vector<std::filesystem::path>& photos, const TapeHint& hint) {
  hint_ = hint;
  hint_known_ = true;
  const std::uint64_t id = ++look_id_;
  clear_look();
  photo_view_->show_text(QString::fromUtf8(READING_PHOTOS_TEXT));
  show_place(QString::fromUtf8(READING_PHOTOS_TEXT), false);

  // Earlier looks are not waited for: they stop after their photo, and their answers are dropped.
  for (Worker& worker : workers_) worker.thread.request_stop();
  workers_.remove_if([](const Worker& worker) { return worker.finished.load(); });
  Worker& worker = workers_.emplace_back();
  try {
    worker.thread = std::jthread([this, &worker, id, photos, hint](std::stop_token stop) {
      struct MarkFinished {
        Worker& worker;
        ~MarkFinished() { worker.finished = true; }
      } mark_finished{worker};
      try {
        auto looked = std::make_shared<Looked>();
        looked->look = repair::look_at_photos(photos, hint, stop);
        for (repair::PhotoSeen& seen : looked->look.photos) {
          auto [image, scale] = shown_image(seen.image);
          looked->images.push_back(std::move(image));
          looked->scales.push_back(scale);
          seen.image.release();
        }
        QMetaObject::invokeMethod(
            this, [this, id, looked] { show_look(id, looked); }, Qt::QueuedConnection);
      } catch (const GenerationStopped&) {
        // A newer look, or the page going away, asked for it: nobody waits for this answer.
      } catch (const std::exception& e) {
        // Nothing may leave a thread.
        log_line(e.what());
      }
    });
  } catch (...) {
    workers_.pop_back();
    show_place(qt_text(shown_failure(FailureScene::photo_locate, std::current_exception()).text), true);
  }
}

void PhotoRepairPage::show_look(std::uint64_t id, const std::shared_ptr<Looked>& looked) {
  if (id != look_id_) return;
  try {
    images_ = std::move(looked->images);
    scales_ = std::move(looked->scales);
    look_ = looked->look;
    survey_ = looked->look.survey;
    const repair::LookSaid said = repair::describe_look(looked->look, hint_);
    show_place(qt_text(said.text), said.refused);
    piece_ = said.piece;
    if (piece_) {
      entry_piece_start_->setText(qt_text(repair::column_edge_text(piece_->first_column)));
      entry_piece_end_->setText(qt_text(repair::column_edge_text(piece_->end_column)));
      show_piece_text(qt_text(repair::piece_line(*piece_)), false);
    }
    entry_piece_start_->setEnabled(piece_.has_value());
    entry_piece_end_->setEnabled(piece_.has_value());
    btn_make_piece_->setEnabled(piece_.has_value());

    const QSignalBlocker quiet(combo_photo_);
    combo_photo_->clear();
    for (const repair::PhotoSeen& seen : looked->look.photos)
      combo_photo_->addItem(qt_text(path_text(seen.path.filename())));
    combo_photo_->setVisible(looked->look.photos.size() > 1);
    show_photo(0);
  } catch (...) {
    show_place(qt_text(shown_failure(FailureScene::photo_locate, std::current_exception()).text), true);
  }
}

void PhotoRepairPage::show_photo(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= images_.size()) return;
  const auto at = static_cast<std::size_t>(index);
  if (images_[at].isNull()) {
    photo_view_->show_text(qt_text(path_text(photos_.at(at))));
    return;
  }
  photo_view_->show_photo(images_[at], scales_[at], repair::photo_marks(look_, at, piece_));
}

void PhotoRepairPage::on_piece_edited() {
  if (!survey_) return;
  try {
    piece_ = repair::piece_between(entry_piece_start_->text().toStdString(),
                                   entry_piece_end_->text().toStdString(), survey_->place, hint_);
    entry_piece_start_->setText(qt_text(repair::column_edge_text(piece_->first_column)));
    entry_piece_end_->setText(qt_text(repair::column_edge_text(piece_->end_column)));
    show_piece_text(qt_text(repair::piece_line(*piece_)), false);
  } catch (...) {
    piece_.reset();
    show_piece_text(qt_text(shown_failure(FailureScene::photo_repair, std::current_exception()).text), true);
  }
  show_photo(std::max(0, combo_photo_->currentIndex()));
}

void PhotoRepairPage::on_generate() {
  if (!survey_) return;
  print::Paper paper;
  try {
    paper = print_choice_->paper().value_or(print::parse_paper("a4"));
  } catch (...) {
    show_error(this, qt_text(shown_failure(FailureScene::print_paper, std::current_exception()).text));
    return;
  }
  try {
    const repair::Piece piece =
        repair::piece_between(entry_piece_start_->text().toStdString(),
                              entry_piece_end_->text().toStdString(), survey_->place, hint_);
    runner_.run_reporting(
        [survey = *survey_, hint = hint_, piece, paper, folders = folders_](std::stop_token stop,
                                                                            JobProgress& progress) {
          return repair::repair_result_text(
              repair::make_piece(survey, hint, piece, paper, folders, &progress, std::move(stop)));
        },
        folders_.output_folder, FailureScene::photo_repair);
  } catch (...) {
    show_error(this, qt_text(shown_failure(FailureScene::photo_repair, std::current_exception()).text));
  }
}

void PhotoRepairPage::show_place(const QString& text, bool refused) {
  place_info_->setText(text);
  set_colour(place_info_, refused ? REFUSAL_COLOUR : INFO_COLOUR);
}

void PhotoRepairPage::show_piece_text(const QString& text, bool refused) {
  piece_info_->setText(text);
  set_colour(piece_info_, refused ? REFUSAL_COLOUR : INFO_COLOUR);
}

void PhotoRepairPage::clear_look() {
  images_.clear();
  scales_.clear();
  look_ = {};
  survey_.reset();
  piece_.reset();
  entry_piece_start_->clear();
  entry_piece_end_->clear();
  entry_piece_start_->setEnabled(false);
  entry_piece_end_->setEnabled(false);
  piece_info_->clear();
  btn_make_piece_->setEnabled(false);
  const QSignalBlocker quiet(combo_photo_);
  combo_photo_->clear();
  combo_photo_->hide();
}

}  // namespace tape
