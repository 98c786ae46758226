// The "照片修复" page of both windows, on real widgets: photos read on a worker and shown with the columns
// read outlined and the damage shaded where the photo shows them, the place or the refusal with its reason,
// the piece kept on column edges, and Generate through the loading window to the box that names the files and
// the read-back.
#include "photo_repair_page.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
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
// slant into `path`; the photo's mapping from tape millimetres to its pixels.
cv::Matx33d shoot(const fs::path& path, std::int32_t book, std::int64_t first, std::int64_t count,
                  const std::vector<int>& torn) {
  test_photos::DrawnTape tape = test_photos::draw_tape(code_rows_slice(book, first, count), 7);
  for (const int column : torn) test_photos::tear(tape, column, test_photos::Tear::smudge, 5);
  test_photos::Camera camera;
  camera.degrees = -9;
  camera.keystone = 0.15;
  camera.jpeg_quality = 80;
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

class NewTapeRepairTest : public WindowTest<new_tape::NewTapeWindow> {
 protected:
  // The build's code pages, whose markers the read-back reads.
  NewTapeRepairTest() : WindowTest("repair_page_new") { folders_.code_folder = BUILD_PAGES; }
};

TEST_F(NewTapeRepairTest, FromPhotoToPlaceToPieceToTheFilesReadBack) {
  const fs::path photo = app_dir_.path() / "damage.jpg";
  const cv::Matx33d tape_to_image = shoot(photo, 700, 100004, 14, {5, 6});
  PhotoRepairPage* page = open_repair_page(window());
  EXPECT_EQ(page->windowTitle().toStdString(), "照片修复");
  EXPECT_FALSE(named<QPushButton>(page, "btn_make_piece")->isEnabled());
  page->load_photos({photo});

  EXPECT_EQ(wait_for_place(page),
            "码带: 新码带（码本 700）\n"
            "读出的列: 第 100004 列（2000.08 m）至第 100017 列（2000.34 m）\n"
            "读不出的列: 第 100009–100010 列（2000.18–2000.22 m）\n"
            "照片上的刻度: 没有读出（照片中没有读出清楚的刻度数字：只凭码定位）");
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
            "m）：修复片必须盖住所有读不出的"
            "列");
  EXPECT_FALSE(page->piece().has_value());
  edit(page, "entry_piece_end", "2000.259");
  EXPECT_EQ(text_of(page, "entry_piece_end"), "2000.30");
  ASSERT_EQ(page->piece(), (repair::Piece{100000, 100015}));

  click(page, "btn_make_piece");
  EXPECT_EQ(loading_windows().size(), 1u);
  const BoxSeen box = take_box();
  EXPECT_TRUE(wait_for_no_loading_window());
  const fs::path document = folders_.output_folder / "2000.0_2000.3.html";
  const fs::path print_file = folders_.output_folder / "2000.0_2000.3.pdf";
  EXPECT_EQ(box.title, "成功");
  EXPECT_EQ(box.text.rfind(
                "修复片: 第 100000 列至第 100014 列（2000.00–2000.30 m，15 列）\n读回校验: 打印文件 ", 0),
            0u)
      << box.text;
  EXPECT_NE(box.text.find(" 页上的 15 列全部读对\n码带文件: " + path_text(document) +
                          "\n打印文件: " + path_text(print_file)),
            std::string::npos)
      << box.text;
  EXPECT_TRUE(fs::exists(document));
  EXPECT_TRUE(fs::exists(print_file));
  EXPECT_TRUE(
      QTest::qWaitFor([this] { return named<QPushButton>(window(), "btn_open")->isVisible(); }, WAIT_MS));
}

class OldTapeRepairTest : public WindowTest<old_tape::OldTapeWindow> {
 protected:
  OldTapeRepairTest() : WindowTest("repair_page_old") { folders_.code_folder = BUILD_PAGES; }
};

// Photos dropped on the page are placed with the window's parent entries when they are filled, in every book
// when they are empty; a refusal shows its reason, and what was read stays outlined.
TEST_F(OldTapeRepairTest, TheParentEntriesPlaceThePhotosOrRefuseThemWithTheReason) {
  const fs::path photo = app_dir_.path() / "old damage.jpg";
  const cv::Matx33d tape_to_image = shoot(photo, 46, 300, 12, {5});
  const struct {
    const char* start;
    const char* end;
    std::string starts;
    std::string says;
    bool makes_piece;
  } cases[] = {
      {"0", "21", "照片定位失败: 照片 " + path_text(photo) + ": ", "请核对母码带的起点和终点", false},
      {"", "", "码带: 旧码带（码本 46，母码带终点 ", "读不出的列: 第 305 列（6.10–6.12 m）", true},
      {"0", "20", "码带: 旧码带（码本 46，母码带终点 ", "读不出的列: 第 305 列（6.10–6.12 m）", true},
      {"0", "abc", "照片修复的输入无效: ", "abc", false},
  };
  bool dropped = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " / " + c.end);
    enter(window(), c.start, c.end);
    PhotoRepairPage* page = open_repair_page(window());
    if (!dropped) {
      QMimeData data;
      data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path_text(photo)))});
      QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(page, &enter);
      EXPECT_TRUE(enter.isAccepted());
      QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(page, &drop);
      EXPECT_TRUE(drop.isAccepted());
      dropped = true;
    }
    const std::string said = wait_for_place(page);
    EXPECT_EQ(said.rfind(c.starts, 0), 0u) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_EQ(named<QPushButton>(page, "btn_make_piece")->isEnabled(), c.makes_piece);
    EXPECT_EQ(page->piece().has_value(), c.makes_piece);
    if (c.makes_piece) {
      EXPECT_EQ(page->piece(), (repair::Piece{300, 310}));
    }
    // What was read is drawn whether or not its place is known; entries that hold no parent range read
    // nothing.
    if (std::string(c.end) != "abc") expect_marks(page, tape_to_image, {0, 1, 2, 10, 11}, {5});
  }
}

}  // namespace
}  // namespace tape::gui_testing
