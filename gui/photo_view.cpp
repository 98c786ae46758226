/*
 * Paints a photo with its marks and turns wheel, drag and resize events into a zoom and a place.
 * The state they share is zoom_, counted from the fitted scale, and origin_, which is read only
 * while zoom_ is above 1. Zooming and dragging change these, bound them through keep_in_view() and
 * ask for a repaint. Painting then builds one transform with photo_to_view(), sends the outlines
 * through it, and has draw_labels() record the labels it found room for.
 */
#include "photo_view.h"

#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QResizeEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <utility>

#include "widgets.h"

namespace tape {

namespace {

constexpr QRgb BACKGROUND = 0xff3a3a3a;
// One notch of a mouse wheel (120 eighths of a degree) zooms by this much.
constexpr double ZOOM_PER_NOTCH = 1.25;
// Room kept between two labels.
constexpr double LABEL_GAP_PX = 3;

QPolygonF polygon(const reading::ColumnOutline& outline, const QTransform& to_view) {
  QPolygonF shape;
  for (const reading::ImagePoint& point : outline) shape << to_view.map(QPointF(point.x, point.y));
  return shape;
}

double length(QPointF vector) { return std::hypot(vector.x(), vector.y()); }

// The box of a column's label just outside its top edge, whichever way the tape is turned.
QRectF label_box(const QPolygonF& column, const QSizeF& size) {
  const QPointF top_middle = (column[0] + column[1]) / 2;
  const QPointF centre = (column[0] + column[1] + column[2] + column[3]) / 4;
  const QPointF outward = top_middle - centre;
  const double away = length(outward);
  const QPointF unit = away > 0 ? outward / away : QPointF(0, -1);
  const QPointF at = top_middle + unit * (std::abs(unit.x()) * size.width() / 2 +
                                          std::abs(unit.y()) * size.height() / 2 + 2);
  return {at - QPointF(size.width() / 2, size.height() / 2), size};
}

}  // namespace

PhotoView::PhotoView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("photo_view"));
  setMinimumSize(PHOTO_VIEW_MIN_WIDTH, PHOTO_VIEW_MIN_HEIGHT);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setToolTip(QString::fromUtf8(PHOTO_VIEW_TIP));
}

void PhotoView::show_photo(QImage image, double scale, repair::PhotoMarks marks) {
  // Copies of a QImage share their cache key until one is changed, so passing the same image again
  // keeps the zoom, while an image loaded anew counts as new.
  if (image.cacheKey() != image_.cacheKey()) zoom_ = 1;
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
  zoom_ = 1;
  // Emptied here and not left to the next paint, so that drawn_labels() doesn't report the old
  // photo's labels in between.
  drawn_labels_.clear();
  update();
}

void PhotoView::fit_to_window() {
  zoom_ = 1;
  update();
}

double PhotoView::fit_scale() const {
  if (image_.isNull()) return 1;
  // The 1.0 keeps small images at their own size. A 1600 x 900 image in an 800 x 600 view gives
  // min(1, 0.5, 0.67) = 0.5.
  return std::min(
      {1.0, static_cast<double>(width()) / image_.width(), static_cast<double>(height()) / image_.height()});
}

double PhotoView::view_scale() const { return fit_scale() * zoom_; }

QPointF PhotoView::image_origin() const {
  // While fitted, the place is worked out afresh from the view's size and origin_ is ignored, so
  // resetting zoom_ to 1 is enough to centre the image again.
  if (zoom_ <= 1) {
    const double fit = fit_scale();
    return {(width() - image_.width() * fit) / 2, (height() - image_.height() * fit) / 2};
  }
  return origin_;
}

void PhotoView::keep_in_view() {
  const double shown_width = image_.width() * view_scale();
  const double shown_height = image_.height() * view_scale();
  const auto place = [](double at, double shown, double room) {
    // Each axis is settled alone. With 400 px of room, an image 600 px wide may start between -200
    // and 0, and one of 300 px starts at 50. The first case also keeps the lower bound of
    // std::clamp from exceeding the upper.
    return shown <= room ? (room - shown) / 2 : std::clamp(at, room - shown, 0.0);
  };
  origin_ = {place(origin_.x(), shown_width, width()), place(origin_.y(), shown_height, height())};
}

void PhotoView::zoom_at(QPointF at, double factor) {
  if (image_.isNull()) return;
  // The limit is on screen pixels per image pixel, so it depends on the fit: at a fitted scale of
  // 0.25 zoom_ may reach 8 / 0.25 = 32.
  const double most = std::max(1.0, MAX_SCREEN_PX_PER_PIXEL / fit_scale());
  const double zoom = std::clamp(zoom_ * factor, 1.0, most);
  // The image's point under `at` stays there.
  const QPointF under = (at - image_origin()) / view_scale();
  zoom_ = zoom;
  origin_ = at - under * view_scale();
  keep_in_view();
  update();
}

QTransform PhotoView::photo_to_view() const {
  if (image_.isNull()) return {};
  const QPointF origin = image_origin();
  QTransform to_view;
  // QTransform applies the later call first: a point is scaled, then moved. With scale_ and the
  // view scale both 0.5 and the origin at (10, 20), photo point (100, 40) lands on (35, 30).
  to_view.translate(origin.x(), origin.y());
  to_view.scale(view_scale() * scale_, view_scale() * scale_);
  return to_view;
}

void PhotoView::wheelEvent(QWheelEvent* event) {
  const double notches = event->angleDelta().y() / 120.0;
  // The power makes steps add up: two notches give 1.5625, one back gives 0.8, and the parts of a
  // notch that fine wheels send work too.
  if (notches != 0) zoom_at(event->position(), std::pow(ZOOM_PER_NOTCH, notches));
  event->accept();
}

void PhotoView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || image_.isNull()) return QWidget::mousePressEvent(event);
  dragged_from_ = event->position();
  setCursor(Qt::ClosedHandCursor);
}

void PhotoView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragged_from_) return QWidget::mouseMoveEvent(event);
  // A fitted photo has nowhere to go.
  if (zoom_ > 1) {
    origin_ += event->position() - *dragged_from_;
    keep_in_view();
    update();
  }
  // Moved on even while fitted, so that zooming in during a drag doesn't make the photo jump by
  // the distance dragged before.
  dragged_from_ = event->position();
}

void PhotoView::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragged_from_) return QWidget::mouseReleaseEvent(event);
  dragged_from_.reset();
  unsetCursor();
}

void PhotoView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The fitted scale follows the view's size, so the zoomed image changes size as well and its old
  // origin may leave a gap at an edge.
  if (zoom_ > 1) keep_in_view();
}

void PhotoView::draw_labels(QPainter& painter, const QTransform& to_view) {
  drawn_labels_.clear();
  QFont font = arial(10);
  font.setPixelSize(LABEL_PX);
  painter.setFont(font);
  const QFontMetrics metrics(font);
  for (const repair::MarkedColumn& column : marks_.read) {
    if (column.label.empty()) continue;
    const QString label = qt_text(column.label);
    const QSizeF size(metrics.horizontalAdvance(label) + 4, metrics.height());
    const QRectF box = label_box(polygon(column.outline, to_view), size);
    // Only the new box is grown, which is enough to keep the gap between the two. Columns earlier
    // in marks_.read win the room.
    const QRectF with_gap = box.adjusted(-LABEL_GAP_PX, -LABEL_GAP_PX, LABEL_GAP_PX, LABEL_GAP_PX);
    // A label that would cover another waits until zooming in makes room for it.
    const bool crowded =
        std::any_of(drawn_labels_.begin(), drawn_labels_.end(),
                    [&with_gap](const DrawnLabel& drawn) { return drawn.box.intersects(with_gap); });
    // Labels outside the view aren't recorded, so they take no room from those that show.
    if (crowded || !rect().intersects(box.toAlignedRect())) continue;
    painter.fillRect(box, QColor(255, 255, 255, 220));
    painter.setPen(QColor::fromRgb(READ_COLUMN_COLOUR));
    painter.drawText(box, Qt::AlignCenter, label);
    drawn_labels_.push_back({box, label});
  }
}

void PhotoView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor::fromRgb(BACKGROUND));
  if (image_.isNull()) {
    drawn_labels_.clear();
    painter.setPen(Qt::white);
    painter.setFont(arial(12));
    painter.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap, text_);
    return;
  }
  const QTransform to_view = photo_to_view();
  // The left factor applies first: image pixels become photo pixels, then view pixels. scale_ must
  // not be zero.
  const QTransform image_to_view = QTransform::fromScale(1 / scale_, 1 / scale_) * to_view;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setTransform(image_to_view);
  painter.drawImage(QPointF(0, 0), image_);
  // The marks are mapped point by point instead, so that pen widths stay in screen pixels at every
  // zoom.
  painter.resetTransform();
  painter.setRenderHint(QPainter::Antialiasing);

  QColor unread = QColor::fromRgb(UNREAD_COLOUR);
  unread.setAlpha(UNREAD_ALPHA);
  for (const reading::ColumnOutline& outline : marks_.unread) {
    QPainterPath path;
    path.addPolygon(polygon(outline, to_view));
    path.closeSubpath();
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
  draw_labels(painter, to_view);
}

}  // namespace tape
