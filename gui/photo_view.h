// A photo of a tape with what was read drawn over it: each column read outlined and labelled with its metres,
// the scale labels read outlined (solid where read surely), the columns none could read shaded, the piece's
// span dashed; of a photo that shows no strip that could be read, the markers found. The photo is scaled to
// fit, never enlarged past its pixels. UI thread only.
#pragma once

#include <QImage>
#include <QString>
#include <QTransform>
#include <QWidget>

#include "repair_view.h"

class QPaintEvent;

namespace tape {

// Colours of the marks, for the tests that look for them.
inline constexpr QRgb READ_COLUMN_COLOUR = 0xff00a000;  // outlines and labels of the columns read
inline constexpr QRgb UNREAD_COLOUR = 0xffd00000;       // the damage, filled at UNREAD_ALPHA
inline constexpr int UNREAD_ALPHA = 120;
inline constexpr QRgb PIECE_COLOUR = 0xff0060ff;   // the piece's span
inline constexpr QRgb LABEL_COLOUR = 0xffe08000;   // the scale labels read
inline constexpr QRgb MARKER_COLOUR = 0xffff8000;  // the markers found in a photo that could not be read

class PhotoView : public QWidget {
  Q_OBJECT

 public:
  explicit PhotoView(QWidget* parent);

  // Shows `image`, which holds the photo at `scale` of its pixels, with `marks` in the photo's pixels.
  void show_photo(QImage image, double scale, repair::PhotoMarks marks);

  // Shows no photo, only `text` in the middle.
  void show_text(const QString& text);

  // Where a point in the photo's pixels stands in the widget, as last painted at the widget's size.
  [[nodiscard]] QTransform photo_to_view() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
  double scale_ = 1;
  repair::PhotoMarks marks_;
  QString text_;
};

}  // namespace tape
