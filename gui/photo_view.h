// A photo of a tape with what was read drawn over it: each column read outlined and labelled with its metres,
// the scale labels read outlined (solid where read surely), the columns none could read shaded, the piece's
// span dashed; of a photo that shows no strip that could be read, the markers found. The photo opens fitted
// to the view, never enlarged past its pixels; the wheel zooms about the pointer, dragging pans,
// fit_to_window goes back. Labels keep one legible size at every zoom, and a label that would cover another
// is left out until zooming in makes room for it. UI thread only.
#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QWidget>
#include <optional>
#include <vector>

#include "gui_text.h"
#include "repair_view.h"

class QMouseEvent;
class QPaintEvent;
class QResizeEvent;
class QWheelEvent;

namespace tape {

// Colours of the marks, for the tests that look for them.
inline constexpr QRgb READ_COLUMN_COLOUR = 0xff00a000;  // outlines and labels of the columns read
inline constexpr QRgb UNREAD_COLOUR = 0xffd00000;       // the damage, filled at UNREAD_ALPHA
inline constexpr int UNREAD_ALPHA = 120;
inline constexpr QRgb PIECE_COLOUR = 0xff0060ff;   // the piece's span
inline constexpr QRgb LABEL_COLOUR = 0xffe08000;   // the scale labels read
inline constexpr QRgb MARKER_COLOUR = 0xffff8000;  // the markers found in a photo that could not be read
// The least room the view takes: on a small screen at a large scale (1366 x 768 at 150 %) the page's other
// rows leave it about this much, and the wheel zooms into what it shows.
inline constexpr int PHOTO_VIEW_MIN_WIDTH = 400;
inline constexpr int PHOTO_VIEW_MIN_HEIGHT = 120;
// The height of a label's text in screen pixels, at every zoom.
inline constexpr int LABEL_PX = 13;
// The closest zoom: this many screen pixels for a pixel of the photo as kept for showing.
inline constexpr double MAX_SCREEN_PX_PER_PIXEL = 8;

class PhotoView : public QWidget {
  Q_OBJECT

 public:
  explicit PhotoView(QWidget* parent);

  // Shows `image`, which holds the photo at `scale` of its pixels, with `marks` in the photo's pixels. A new
  // image opens fitted; the same image (new marks over it) keeps its zoom and place.
  void show_photo(QImage image, double scale, repair::PhotoMarks marks);

  // Shows no photo, only `text` in the middle.
  void show_text(const QString& text);

  // The whole photo in the view again.
  void fit_to_window();

  // Zooms by `factor`, keeping the point of the photo under `at` (the view's pixels) where it is; no further
  // out than fitted, no further in than MAX_SCREEN_PX_PER_PIXEL.
  void zoom_at(QPointF at, double factor);

  // Where a point in the photo's pixels stands in the view, at the view's size and zoom.
  [[nodiscard]] QTransform photo_to_view() const;

  // A label as last painted, in the view's pixels.
  struct DrawnLabel {
    QRectF box;
    QString text;
  };
  [[nodiscard]] const std::vector<DrawnLabel>& drawn_labels() const { return drawn_labels_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Screen pixels per pixel of the image at fit: the image fitted into the view, at most at its own size.
  [[nodiscard]] double fit_scale() const;
  // Screen pixels per pixel of the image now.
  [[nodiscard]] double view_scale() const;
  // Where the image's top-left corner stands in the view now.
  [[nodiscard]] QPointF image_origin() const;
  // Keeps the zoomed image over the whole view where it is larger than the view, centred where it is not.
  void keep_in_view();
  void draw_labels(QPainter& painter, const QTransform& to_view);

  QImage image_;
  double scale_ = 1;
  repair::PhotoMarks marks_;
  QString text_;
  double zoom_ = 1;  // over the fitted scale; 1 is fitted, and the image stays centred
  QPointF origin_;   // the image's top-left corner in the view, while zoomed in
  std::optional<QPointF> dragged_from_;
  std::vector<DrawnLabel> drawn_labels_;
};

}  // namespace tape
