// The "照片修复" page of both windows, on real widgets: photos read on the runner and shown with the columns
// read outlined and the damage shaded where the photo shows them, zoomed about the pointer with legible
// labels; what they were placed with; each outcome (a piece, nothing to repair, another kind of tape, a
// refusal with its reason); the piece kept on column edges and in phase with the laid tape's ticks, and
// refused while it leaves damage out; and Generate through the loading window to the
// box that names the files, the read-back and where to cut, and opens the folder.
#include "photo_repair_page.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <cmath>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "file_system.h"
#include "gui_support.h"
#include "new_tape_window.h"
#include "old_tape_window.h"
#include "photo_view.h"
#include "tape_arithmetic.h"
#include "tape_photos.h"

// In the test helpers' namespace, so that they need no using-declarations here.
namespace tape::gui_testing {
namespace {

namespace fs = std::filesystem;

const fs::path BUILD_PAGES = fs::path(TAPE_BIN_DIR) / "code_ims";

// Columns [first, first + count) of book `book`, those at `torn` (from first) smudged, photographed at a
// slant into `path` (at `size`, or the strip's own); the photo's mapping from tape millimetres to its pixels.
cv::Matx33d shoot(const fs::path& path, std::int32_t book, std::int64_t first, std::int64_t count,
                  const std::vector<int>& torn, cv::Size size = {}) {
  test_photos::DrawnTape tape = test_photos::draw_tape(code_rows_slice(book, first, count), 7);
  for (const int column : torn) test_photos::tear(tape, column, test_photos::Tear::smudge, 5);
  test_photos::Camera camera;
  camera.degrees = -9;
  camera.keystone = 0.15;
  camera.jpeg_quality = 80;
  camera.size = size;
  const test_photos::Photo photo = test_photos::photograph(tape, camera);
  cv::imwrite(path.string(), photo.image);
  return photo.tape_to_image;
}

PhotoRepairPage* open_repair_page(GeneratorWindow* window) {
  click(window, "btn_repair");
  PhotoRepairPage* page = window->repair_page();
  if (!page || !page->isVisible()) throw std::runtime_error("the repair page did not open");
  return page;
}

// Waits until the page has read its photos (or refused before reading) and returns what it says of them.
std::string wait_for_place(const PhotoRepairPage* page) {
  EXPECT_TRUE(
      QTest::qWaitFor([page] { return text_of(page, "place_info") != READING_PHOTOS_TEXT; }, WAIT_MS));
  return text_of(page, "place_info");
}

bool in_red(const PhotoRepairPage* page, const char* label) {
  return named<QLabel>(page, label)->palette().color(QPalette::WindowText) ==
         QColor(QStringLiteral("#b00000"));
}

// What the photo view shows of tape point (u, v) of a photo whose mapping is `tape_to_image`: the pixels
// within `reach` of where it is drawn.
std::vector<QColor> shown_near(const PhotoRepairPage* page, const cv::Matx33d& tape_to_image, double u,
                               double v, int reach) {
  auto* view = named<PhotoView>(page, "photo_view");
  const QImage shown = view->grab().toImage();
  const cv::Vec3d p = tape_to_image * cv::Vec3d(u, v, 1);
  const QPointF at = view->photo_to_view().map(QPointF(p[0] / p[2], p[1] / p[2]));
  std::vector<QColor> colours;
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      const QPoint pixel(static_cast<int>(std::lround(at.x())) + dx,
                         static_cast<int>(std::lround(at.y())) + dy);
      if (shown.rect().contains(pixel)) colours.push_back(shown.pixelColor(pixel));
    }
  }
  return colours;
}

bool shaded(const QColor& c) { return c.red() > c.green() + 50 && c.red() > c.blue() + 50; }
bool outlined(const QColor& c) { return c.green() > c.red() + 60 && c.green() > c.blue() + 60; }
template <typename Test>
bool any_of(const std::vector<QColor>& colours, Test test) {
  return std::any_of(colours.begin(), colours.end(), test);
}

// The marks over a photo of a stretch: each column in `read` outlined at its top edge and clear in its
// middle, each in `unread` shaded in its middle.
void expect_marks(const PhotoRepairPage* page, const cv::Matx33d& tape_to_image, const std::vector<int>& read,
                  const std::vector<int>& unread) {
  for (const int column : read) {
    SCOPED_TRACE("column " + std::to_string(column) + " read");
    const double middle = 20.0 * column + 10;
    EXPECT_TRUE(any_of(shown_near(page, tape_to_image, middle, 2.5, 3), outlined));
    EXPECT_FALSE(any_of(shown_near(page, tape_to_image, middle, 22.5, 1), shaded));
  }
  for (const int column : unread) {
    SCOPED_TRACE("column " + std::to_string(column) + " unread");
    const std::vector<QColor> middle = shown_near(page, tape_to_image, 20.0 * column + 10, 22.5, 1);
    EXPECT_TRUE(std::all_of(middle.begin(), middle.end(), shaded));
  }
}

void edit(const PhotoRepairPage* page, const char* entry, const std::string& text) {
  auto* field = named<QLineEdit>(page, entry);
  field->setText(QString::fromStdString(text));
  QTest::keyClick(field, Qt::Key_Return);
}

void drop(PhotoRepairPage* page, const fs::path& photo) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path_text(photo)))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(page, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(page, &dropped);
  EXPECT_TRUE(dropped.isAccepted());
}

void wheel(PhotoView* view, QPointF at, int notches) {
  QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &event);
}

class NewTapeRepairTest : public WindowTest<new_tape::NewTapeWindow> {
 protected:
  // The build's code pages, whose markers the read-back reads.
  NewTapeRepairTest() : WindowTest("repair_page_new") { folders_.code_folder = BUILD_PAGES; }
};

TEST_F(NewTapeRepairTest, FromPhotoToPlaceToPieceToTheBoxThatSaysWhereToCutAndOpensTheFolder) {
  const fs::path photo = app_dir_.path() / "damage.jpg";
  const cv::Matx33d tape_to_image = shoot(photo, 700, 100004, 14, {5, 6});
  PhotoRepairPage* page = open_repair_page(window());
  EXPECT_EQ(page->windowTitle().toStdString(), "照片修复");
  EXPECT_EQ(text_of(page, "hint_info"), "按新码带（码本 700）");
  EXPECT_FALSE(named<QPushButton>(page, "btn_make_piece")->isEnabled());
  page->load_photos({photo});

  EXPECT_EQ(wait_for_place(page),
            "码带: 新码带（码本 700）\n"
            "读出的列: 第 100004–100008 列（2000.08–2000.18 m）、第 100011–100017 列（2000.22–2000.36 m）\n"
            "读不出的列: 第 100009–100010 列（2000.18–2000.22 m）\n"
            "照片上的刻度: 没有读出（照片中没有读出清楚的刻度数字：只凭码定位）");
  EXPECT_EQ(page->outcome(), repair::LookOutcome::piece);
  EXPECT_FALSE(in_red(page, "place_info"));
  // Two columns each side of the damage, on to where the laid tape's ticks stand (every 10 cm).
  EXPECT_EQ(text_of(page, "entry_piece_start"), "2000.10");
  EXPECT_EQ(text_of(page, "entry_piece_end"), "2000.30");
  EXPECT_EQ(text_of(page, "piece_info"), "修复片: 第 100005 列至第 100014 列（2000.10–2000.30 m，10 列）");
  expect_marks(page, tape_to_image, {0, 1, 2, 9, 11, 12, 13}, {5, 6});

  // The ends move to the nearest column edge, then on to the laid tape's ticks; a piece without a column, or
  // one that leaves damage out, is refused until mended.
  edit(page, "entry_piece_start", "2000.071");
  EXPECT_EQ(text_of(page, "entry_piece_start"), "2000.00");
  edit(page, "entry_piece_end", "2000.0");
  EXPECT_EQ(text_of(page, "piece_info"), "照片修复的输入无效: 修复片的终点必须在起点之后至少一列（2 cm）");
  EXPECT_FALSE(page->piece().has_value());
  edit(page, "entry_piece_end", "2000.12");
  EXPECT_EQ(text_of(page, "piece_info"),
            "照片修复的输入无效: 修复片没有盖住读不出的列 第 100010 列（2000.20–2000.22 "
            "m）：修复片必须盖住所有读不出的列");
  EXPECT_FALSE(page->piece().has_value());
  edit(page, "entry_piece_end", "2000.259");
  EXPECT_EQ(text_of(page, "entry_piece_end"), "2000.30");
  ASSERT_EQ(page->piece(), (repair::Piece{100000, 100015}));

  const OpenedUrls opened;
  click(page, "btn_make_piece");
  EXPECT_EQ(loading_windows().size(), 1u);
  ASSERT_TRUE(wait_for_boxes(1));
  EXPECT_TRUE(wait_for_no_loading_window());
  QMessageBox* box = open_boxes().front();
  const fs::path document = folders_.output_folder / "2000.0_2000.3.html";
  const fs::path print_file = folders_.output_folder / "2000.0_2000.3.pdf";
  const std::string text = box->text().toStdString();
  EXPECT_EQ(box->windowTitle().toStdString(), "成功");
  EXPECT_EQ(
      text.rfind("修复片: 第 100000 列至第 100014 列（2000.00–2000.30 m，15 列）\n读回校验: 打印文件 ", 0),
      0u)
      << text;
  EXPECT_NE(
      text.find(" 页上的 15 列全部读对\n码带文件: " + path_text(document) +
                "\n打印文件: " + path_text(print_file) +
                "\n剪开原码带: 2000.00 m 处（1999.98 m 与 2000.00 m 两列之间的空隙中间）和 2000.30 m 处"
                "（2000.28 m 与 2000.30 m 两列之间的空隙中间），取下其间的 15 列，换上修复片，切边对齐\n"
                "修复片的刻度标签与原码带这一段的相同（2000.00–2000.30 m）"),
      std::string::npos)
      << text;
  EXPECT_TRUE(fs::exists(document));
  EXPECT_TRUE(fs::exists(print_file));
  auto* open_folder = box->findChild<QPushButton*>(QStringLiteral("btn_open_output_folder"));
  ASSERT_NE(open_folder, nullptr);
  EXPECT_EQ(open_folder->text().toStdString(), "打开文件夹");
  EXPECT_EQ(box->button(QMessageBox::Ok)->text().toStdString(), "确定");
  open_folder->click();
  settle();
  EXPECT_TRUE(open_boxes().empty());
  ASSERT_EQ(opened.urls().size(), 1u);
  EXPECT_EQ(fs::path(opened.urls()[0].toLocalFile().toStdString()), folders_.output_folder);
  EXPECT_TRUE(
      QTest::qWaitFor([this] { return named<QPushButton>(window(), "btn_open")->isVisible(); }, WAIT_MS));
}

// A piece far longer than the damage (its start typed half a metre early) asks first: No makes nothing, Yes
// makes it.
TEST_F(NewTapeRepairTest, APieceFarLongerThanTheDamageAsksFirst) {
  const fs::path photo = app_dir_.path() / "damage.jpg";
  shoot(photo, 700, 100004, 14, {5, 6});
  PhotoRepairPage* page = open_repair_page(window());
  page->load_photos({photo});
  wait_for_place(page);
  edit(page, "entry_piece_start", "1999.5");
  ASSERT_EQ(page->piece(), (repair::Piece{99975, 100015}));

  const auto question = [&] {
    click(page, "btn_make_piece");
    EXPECT_TRUE(wait_for_boxes(1));
    QMessageBox* box = open_boxes().front();
    EXPECT_EQ(box->windowTitle().toStdString(), LONG_PIECE_TITLE);
    EXPECT_EQ(box->text().toStdString(),
              "修复片第 99975 列至第 100014 列（1999.50–2000.30 m，40 列）在损坏处（第 100009–100010 列"
              "（2000.18–2000.22 m））之外多出 34 列，比需要的长得多。仍要生成这个修复片吗？");
    return box;
  };
  question()->button(QMessageBox::No)->click();
  settle();
  EXPECT_TRUE(open_boxes().empty());
  EXPECT_TRUE(loading_windows().empty());
  EXPECT_FALSE(fs::exists(folders_.output_folder / "1999.5_2000.3.html"));

  question()->button(QMessageBox::Yes)->click();
  ASSERT_TRUE(wait_for_boxes(1));
  QMessageBox* made = open_boxes().front();
  EXPECT_EQ(made->windowTitle().toStdString(), "成功");
  EXPECT_EQ(
      made->text().toStdString().rfind("修复片: 第 99975 列至第 100014 列（1999.50–2000.30 m，40 列）\n", 0),
      0u)
      << made->text().toStdString();
  EXPECT_TRUE(fs::exists(folders_.output_folder / "1999.5_2000.3.html"));
}

// Nothing damaged is its own outcome, not a failure; a photo of an old tape names the program that makes
// its pieces.
TEST_F(NewTapeRepairTest, NothingToRepairAndAnOldTapesPhotoAreSaidAsSuch) {
  const fs::path whole = app_dir_.path() / "whole.jpg";
  shoot(whole, 700, 100004, 12, {});
  const fs::path old_tape = app_dir_.path() / "old.jpg";
  shoot(old_tape, 46, 300, 12, {5});
  PhotoRepairPage* page = open_repair_page(window());
  page->load_photos({whole});
  EXPECT_EQ(wait_for_place(page),
            "码带: 新码带（码本 700）\n读出的列: 第 100004–100015 列（2000.08–2000.32 m）\n读不出的列: 无\n"
            "照片上的刻度: 没有读出（照片中没有读出清楚的刻度数字：只凭码定位）\n没有需要修复的列");
  EXPECT_EQ(page->outcome(), repair::LookOutcome::nothing_to_repair);
  EXPECT_FALSE(in_red(page, "place_info"));
  EXPECT_FALSE(named<QPushButton>(page, "btn_make_piece")->isEnabled());
  EXPECT_FALSE(named<QLineEdit>(page, "entry_piece_start")->isEnabled());

  page->load_photos({old_tape});
  const std::string said = wait_for_place(page);
  EXPECT_EQ(said.rfind("照片上是旧码带（码本 46，母码带终点在 ", 0), 0u) << said;
  EXPECT_TRUE(said.ends_with("：旧码带的修复片请用旧码带生成器（Brindlex_back）的“照片修复”制作")) << said;
  EXPECT_EQ(page->outcome(), repair::LookOutcome::other_kind);
  EXPECT_TRUE(in_red(page, "place_info"));
  EXPECT_FALSE(named<QPushButton>(page, "btn_make_piece")->isEnabled());
}

// A photo of 40 columns at 12 megapixels: fitted, its labels keep their size and leave out those that would
// cover others; the wheel zooms about the pointer, where more labels find room; the button fits it again.
TEST_F(NewTapeRepairTest, ThePhotoZoomsAboutThePointerWithLabelsLegibleAtEveryZoom) {
  const fs::path photo = app_dir_.path() / "long.jpg";
  shoot(photo, 700, 100004, 40, {20}, cv::Size(4000, 3000));
  PhotoRepairPage* page = open_repair_page(window());
  page->load_photos({photo});
  wait_for_place(page);
  ASSERT_TRUE(page->survey().has_value());
  auto* view = named<PhotoView>(page, "photo_view");

  const auto expect_legible = [view](const char* when) {
    SCOPED_TRACE(when);
    (void)view->grab();
    const std::vector<PhotoView::DrawnLabel>& labels = view->drawn_labels();
    EXPECT_FALSE(labels.empty());
    for (std::size_t i = 0; i < labels.size(); ++i) {
      EXPECT_GE(labels[i].box.height(), LABEL_PX) << labels[i].text.toStdString();
      for (std::size_t k = i + 1; k < labels.size(); ++k) {
        EXPECT_FALSE(labels[i].box.intersects(labels[k].box))
            << labels[i].text.toStdString() << " " << labels[k].text.toStdString();
      }
    }
    return labels.size();
  };
  const QTransform fitted = view->photo_to_view();
  const std::size_t labels_fitted = expect_legible("fitted");
  EXPECT_LT(labels_fitted, 38u) << "labels of 38 columns cannot all stand whole across the fitted photo";

  // Off the middle, but far enough inside the photo that it still covers the view around the pointer.
  const QPointF pointer(view->width() * 0.5 + 40, view->height() * 0.5 + 20);
  const QPointF under = fitted.inverted().map(pointer);
  wheel(view, pointer, 6);
  const QTransform zoomed = view->photo_to_view();
  EXPECT_NEAR(zoomed.m11() / fitted.m11(), std::pow(1.25, 6), 1e-9);
  EXPECT_NEAR(zoomed.map(under).x(), pointer.x(), 1e-6);
  EXPECT_NEAR(zoomed.map(under).y(), pointer.y(), 1e-6);
  const std::size_t labels_zoomed = expect_legible("zoomed in");
  const double shown_columns = 38.0 * view->width() / (zoomed.m11() * 4000);
  EXPECT_GT(static_cast<double>(labels_zoomed) / shown_columns, static_cast<double>(labels_fitted) / 38.0)
      << "zooming in makes room for the labels of more of the columns in view";

  // Further out than fitted is fitted.
  wheel(view, pointer, -10);
  EXPECT_EQ(view->photo_to_view(), fitted);
  wheel(view, pointer, 2);
  click(page, "btn_fit");
  EXPECT_EQ(view->photo_to_view(), fitted);
}

TEST_F(NewTapeRepairTest, TheFileDialogOpensWhereTheLastPhotosWere) {
#ifdef _WIN32
  // Under Wine, Qt's own file dialog never returns from getOpenFileNames once accepted; Windows itself shows
  // its native dialog, which no test here can answer.
  GTEST_SKIP() << "Qt's file dialog cannot be answered under Wine";
#endif
  const fs::path folder = app_dir_.path() / "照片 2024";
  fs::create_directories(folder);
  const fs::path photo = folder / "damage.jpg";
  shoot(photo, 700, 100004, 14, {5, 6});
  PhotoRepairPage* page = open_repair_page(window());
  QString opened_in;
  const auto choose = [&](bool pick) {
    QTimer::singleShot(0, [&, pick] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
          opened_in = dialog->directory().absolutePath();
          if (!pick) {
            dialog->reject();
            return;
          }
          dialog->selectFile(QString::fromStdString(path_text(photo)));
          static_cast<QDialog*>(dialog)->accept();  // as the dialog's Open button does
        }
      }
    });
    page->on_choose_photos();
  };
  choose(true);
  EXPECT_EQ(wait_for_place(page).rfind("码带: 新码带（码本 700）\n", 0), 0u);
  EXPECT_EQ(QSettings().value(QString::fromUtf8(PHOTO_FOLDER_SETTING)).toString().toStdString(),
            path_text(folder));
  choose(false);
  EXPECT_EQ(opened_in.toStdString(), path_text(folder));
}

class OldTapeRepairTest : public WindowTest<old_tape::OldTapeWindow> {
 protected:
  OldTapeRepairTest() : WindowTest("repair_page_old") { folders_.code_folder = BUILD_PAGES; }
};

// The page's own parent entries: filled from the window's when they hold anything (on the sub-tape page, its
// parent), placing the photos in the parent's book, in every book when empty, or refused with what to mend;
// what was read stays outlined whatever the outcome.
TEST_F(OldTapeRepairTest, ThePagesParentEntriesPlaceThePhotosAndSayWhatTheyUsed) {
  const fs::path photo = app_dir_.path() / "old damage.jpg";
  const cv::Matx33d tape_to_image = shoot(photo, 46, 300, 12, {5});
  enter(window(), "0", "21");
  PhotoRepairPage* page = open_repair_page(window());
  EXPECT_EQ(text_of(page, "entry_parent_start"), "0");
  EXPECT_EQ(text_of(page, "entry_parent_end"), "21");
  EXPECT_EQ(text_of(page, "hint_info"), "按母码带 0–21 m");
  drop(page, photo);
  std::string said = wait_for_place(page);
  EXPECT_EQ(said.rfind("照片定位失败: 照片 " + path_text(photo) + ": ", 0), 0u) << said;
  EXPECT_NE(said.find("请核对母码带的起点和终点"), std::string::npos) << said;
  EXPECT_EQ(page->outcome(), repair::LookOutcome::refused);
  expect_marks(page, tape_to_image, {0, 1, 2, 10, 11}, {5});

  const struct {
    const char* start;
    const char* end;
    std::string hint;
    std::string starts;
  } cases[] = {
      {"0", "20", "按母码带 0–20 m", "码带: 旧码带（母码带 0–20 m，码本 46）\n"},
      {"", "", "未给出母码带：在所有码本中查找",
       "码带: 旧码带（码本 46，母码带终点在 19.82–20.71 m 之间）\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hint);
    edit(page, "entry_parent_start", c.start);
    edit(page, "entry_parent_end", c.end);
    EXPECT_EQ(text_of(page, "hint_info"), c.hint);
    said = wait_for_place(page);
    EXPECT_EQ(said.rfind(c.starts, 0), 0u) << said;
    EXPECT_NE(said.find("读不出的列: 第 305 列（6.10–6.12 m）"), std::string::npos) << said;
    // Two columns each side of the damage, on to the laid tape's ticks (every 10 cm).
    EXPECT_EQ(page->piece(), (repair::Piece{300, 310}));
    EXPECT_TRUE(named<QPushButton>(page, "btn_make_piece")->isEnabled());
    expect_marks(page, tape_to_image, {0, 1, 2, 10, 11}, {5});
  }

  // A start without an end says what to mend, next to the entries; the photos wait for it.
  edit(page, "entry_parent_start", "0");
  EXPECT_EQ(text_of(page, "hint_info"),
            "照片修复的输入无效: 请填写母码带终点，或把起点和终点都留空（在所有码本中查找）");
  EXPECT_TRUE(in_red(page, "hint_info"));
  EXPECT_EQ(text_of(page, "place_info"), PLACE_WAITS_TEXT);
  EXPECT_FALSE(page->piece().has_value());
  EXPECT_FALSE(named<QPushButton>(page, "btn_make_piece")->isEnabled());

  // The window's entries, when empty, leave the page's as they are; its sub-tape page's parent fills them.
  page->close();
  enter(window(), "", "");
  page = open_repair_page(window());
  EXPECT_EQ(text_of(page, "entry_parent_start"), "0");
  EXPECT_EQ(text_of(page, "entry_parent_end"), "");
  page->close();
  enter(window(), "0", "20");
  click(window(), "btn_sub");
  page = open_repair_page(window());
  EXPECT_EQ(text_of(page, "entry_parent_start"), "0.0");
  EXPECT_EQ(text_of(page, "entry_parent_end"), "20.0");
  EXPECT_EQ(text_of(page, "hint_info"), "按母码带 0–20 m");
  said = wait_for_place(page);
  EXPECT_EQ(said.rfind("码带: 旧码带（母码带 0–20 m，码本 46）\n", 0), 0u) << said;
}

// A new tape's photo on the old-tape page: the old tapes of parents ending 4879.04-4893.01 m share the new
// tapes' book, so without a parent range both kinds are named and a piece is proposed; with a parent range
// that does not hold it, it is refused naming where the codes put it.
TEST_F(OldTapeRepairTest, ANewTapesPhotoIsAlsoAnOldTapeOfTheSameBook) {
  const fs::path photo = app_dir_.path() / "new damage.jpg";
  shoot(photo, 700, 100004, 14, {5, 6});
  PhotoRepairPage* page = open_repair_page(window());
  EXPECT_EQ(text_of(page, "hint_info"), "未给出母码带：在所有码本中查找");
  page->load_photos({photo});
  std::string said = wait_for_place(page);
  EXPECT_EQ(
      said.rfind("码带: 新码带（码本 700），或旧码带（码本 700，母码带终点在 4879.04–4893.01 m 之间）\n", 0),
      0u)
      << said;
  EXPECT_EQ(page->outcome(), repair::LookOutcome::piece);
  EXPECT_TRUE(named<QPushButton>(page, "btn_make_piece")->isEnabled());

  edit(page, "entry_parent_start", "0");
  edit(page, "entry_parent_end", "20");
  said = wait_for_place(page);
  EXPECT_EQ(said.rfind("照片定位失败: 照片 " + path_text(photo) + ": ", 0), 0u) << said;
  EXPECT_NE(said.find("码本 700"), std::string::npos) << said;
  EXPECT_EQ(page->outcome(), repair::LookOutcome::refused);
  EXPECT_FALSE(page->piece().has_value());
  EXPECT_FALSE(named<QPushButton>(page, "btn_make_piece")->isEnabled());
}

}  // namespace
}  // namespace tape::gui_testing
