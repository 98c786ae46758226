#include "photo_view.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <utility>

#include "widgets.h"

namespace tape {

namespace {

constexpr QRgb BACKGROUND = 0xff3a3a3a;
constexpr int MIN_LABEL_PX = 7;
constexpr int MAX_LABEL_PX = 13;

QPolygonF polygon(const reading::ColumnOutline& outline, const QTransform& to_view) {
  QPolygonF shape;
  for (const reading::ImagePoint& point : outline) shape << to_view.map(QPointF(point.x, point.y));
  return shape;
}

double length(QPointF vector) { return std::hypot(vector.x(), vector.y()); }

// The label of a column outside its top edge, in a font that fits the column's width on screen.
void draw_label(QPainter& painter, const QPolygonF& column, const QString& label) {
  const QPointF top_middle = (column[0] + column[1]) / 2;
  const QPointF centre = (column[0] + column[1] + column[2] + column[3]) / 4;
  const QPointF outward = top_middle - centre;
  const double width = length(column[1] - column[0]);
  QFont font = arial(10);
  int pixels = MAX_LABEL_PX;
  for (; pixels > MIN_LABEL_PX; --pixels) {
    font.setPixelSize(pixels);
    if (QFontMetrics(font).horizontalAdvance(label) <= 0.95 * width) break;
  }
  font.setPixelSize(pixels);
  const QFontMetrics metrics(font);
  const QSizeF size(metrics.horizontalAdvance(label) + 2, metrics.height());
  const double away = length(outward);
  const QPointF unit = away > 0 ? outward / away : QPointF(0, -1);
  // Far enough out that the box clears the edge whichever way the tape is turned.
  const QPointF at = top_middle + unit * (std::abs(unit.x()) * size.width() / 2 +
                                          std::abs(unit.y()) * size.height() / 2 + 2);
  const QRectF box(at - QPointF(size.width() / 2, size.height() / 2), size);
  painter.setFont(font);
  painter.fillRect(box, QColor(255, 255, 255, 200));
  painter.setPen(QColor::fromRgb(READ_COLUMN_COLOUR));
  painter.drawText(box, Qt::AlignCenter, label);
}

}  // namespace

PhotoView::PhotoView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("photo_view"));
  setMinimumSize(480, 240);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PhotoView::show_photo(QImage image, double scale, repair::PhotoMarks marks) {
  image_ = std::move(image);
  scale_ = scale;
  marks_ = std::move(marks);
  text_.clear();
  update();
}

void PhotoView::show_text(const QString& text) {
  image_ = QImage();
  marks_ = {};
  text_ = text;
  update();
}

QTransform PhotoView::photo_to_view() const {
  if (image_.isNull()) return {};
  // The image fitted into the widget, centred, at most at its own size.
  const double fit = std::min(
      {1.0, static_cast<double>(width()) / image_.width(), static_cast<double>(height()) / image_.height()});
  const double shown_width = image_.width() * fit;
  const double shown_height = image_.height() * fit;
  QTransform to_view;
  to_view.translate((width() - shown_width) / 2, (height() - shown_height) / 2);
  to_view.scale(fit * scale_, fit * scale_);
  return to_view;
}

void PhotoView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor::fromRgb(BACKGROUND));
  if (image_.isNull()) {
    painter.setPen(Qt::white);
    painter.setFont(arial(12));
    painter.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap, text_);
    return;
  }
  const QTransform to_view = photo_to_view();
  const QTransform image_to_view = QTransform::fromScale(1 / scale_, 1 / scale_) * to_view;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setTransform(image_to_view);
  painter.drawImage(QPointF(0, 0), image_);
  painter.resetTransform();
  painter.setRenderHint(QPainter::Antialiasing);

  QColor unread = QColor::fromRgb(UNREAD_COLOUR);
  for (const reading::ColumnOutline& outline : marks_.unread) {
    const QPolygonF shape = polygon(outline, to_view);
    QPainterPath path;
    path.addPolygon(shape);
    path.closeSubpath();
    unread.setAlpha(UNREAD_ALPHA);
    painter.fillPath(path, unread);
  }
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor::fromRgb(READ_COLUMN_COLOUR), 2));
  for (const repair::MarkedColumn& column : marks_.read)
    painter.drawPolygon(polygon(column.outline, to_view));
  painter.setPen(QPen(QColor::fromRgb(MARKER_COLOUR), 2));
  for (const reading::ColumnOutline& outline : marks_.markers) painter.drawPolygon(polygon(outline, to_view));
  for (const repair::MarkedLabel& label : marks_.labels) {
    painter.setPen(QPen(QColor::fromRgb(LABEL_COLOUR), 1.5, label.sure ? Qt::SolidLine : Qt::DotLine));
    painter.drawPolygon(polygon(label.outline, to_view));
  }
  if (marks_.piece) {
    painter.setPen(QPen(QColor::fromRgb(PIECE_COLOUR), 3, Qt::DashLine));
    painter.drawPolygon(polygon(*marks_.piece, to_view));
  }
  for (const repair::MarkedColumn& column : marks_.read) {
    if (!column.label.empty()) draw_label(painter, polygon(column.outline, to_view), qt_text(column.label));
  }
}

}  // namespace tape
