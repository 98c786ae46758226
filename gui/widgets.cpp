#include "widgets.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidgetItem>

namespace tape {

namespace {

// A widget's place in the stack: the widget's own item, with padding on each side while the widget is shown.
// The layout skips it while the widget is hidden, so hidden widgets leave no gap.
class PaddedWidgetItem : public QLayoutItem {
 public:
  PaddedWidgetItem(QWidget* widget, int pad_x, int pad_y)
      : QLayoutItem(Qt::AlignHCenter), inner_(widget), pad_x_(pad_x), pad_y_(pad_y) {
    inner_.setAlignment(Qt::AlignHCenter);
  }

  QSize sizeHint() const override { return padded(inner_.sizeHint()); }
  QSize minimumSize() const override { return padded(inner_.minimumSize()); }
  QSize maximumSize() const override {
    return padded(inner_.maximumSize()).boundedTo(QSize(QLAYOUTSIZE_MAX, QLAYOUTSIZE_MAX));
  }
  Qt::Orientations expandingDirections() const override { return inner_.expandingDirections(); }
  bool hasHeightForWidth() const override { return inner_.hasHeightForWidth(); }
  int heightForWidth(int width) const override {
    const int height = inner_.heightForWidth(width - 2 * pad_x_);
    return height < 0 ? height : height + 2 * pad_y_;
  }
  void setGeometry(const QRect& rect) override {
    inner_.setGeometry(rect.adjusted(pad_x_, pad_y_, -pad_x_, -pad_y_));
  }
  QRect geometry() const override { return inner_.geometry().adjusted(-pad_x_, -pad_y_, pad_x_, pad_y_); }
  bool isEmpty() const override { return inner_.isEmpty(); }
  QWidget* widget() const override { return inner_.widget(); }
  void invalidate() override { inner_.invalidate(); }

 private:
  QSize padded(QSize size) const { return isEmpty() ? size : size + QSize(2 * pad_x_, 2 * pad_y_); }

  QWidgetItem inner_;
  const int pad_x_;
  const int pad_y_;
};

}  // namespace

QFont arial(int points) { return QFont(QStringLiteral("Arial"), points); }

QLabel* make_label(QWidget* parent, const char* name, const QString& text, int points) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromUtf8(name));
  label->setFont(arial(points));
  return label;
}

QLineEdit* make_entry(QWidget* parent, const char* name, int points, int characters) {
  auto* entry = new QLineEdit(parent);
  entry->setObjectName(QString::fromUtf8(name));
  entry->setFont(arial(points));
  const int text_width = entry->fontMetrics().horizontalAdvance(QString(characters, QLatin1Char('0')));
  // The frame and the text margin (2 px) on either side of the text.
  const int frame = entry->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, entry);
  entry->setFixedWidth(text_width + 2 * (frame + 2));
  return entry;
}

QPushButton* make_button(QWidget* parent, const char* name, const QString& text, int points) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromUtf8(name));
  button->setFont(arial(points));
  return button;
}

QString qt_text(const std::string& utf8) { return QString::fromStdString(utf8); }

QMessageBox* show_message_box(QWidget* parent, BoxKind kind, const QString& title, const QString& text) {
  auto* box = new QMessageBox(kind == BoxKind::error ? QMessageBox::Critical : QMessageBox::Information,
                              title, text, QMessageBox::Ok, parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // Modal for the whole application yet shown without a nested loop: overlapping runs each wait for their own
  // box, and a nested exec() of one could otherwise hold up the other's.
  box->setWindowModality(Qt::ApplicationModal);
  box->show();
  return box;
}

void show_error(QWidget* parent, const QString& text) {
  show_message_box(parent, BoxKind::error, QString::fromUtf8(ERROR_TITLE), text);
}

QString current_failure_text(FailureScene scene) {
  return qt_text(shown_failure(scene, std::current_exception()).text);
}

void show_current_failure(QWidget* parent, FailureScene scene) {
  show_error(parent, current_failure_text(scene));
}

QMessageBox* ask(QWidget* parent, const QString& title, const QString& text, std::function<void()> on_yes) {
  auto* box = new QMessageBox(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
  box->setDefaultButton(QMessageBox::No);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::ApplicationModal);
  QObject::connect(box, &QMessageBox::finished, box, [on_yes = std::move(on_yes)](int result) {
    if (result == QMessageBox::Yes) on_yes();
  });
  box->show();
  return box;
}

WidgetStack::WidgetStack(QWidget* owner) : layout_(new QVBoxLayout(owner)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  // The owner never gets smaller than what its widgets need: when a page shows more of them (the sub-tape
  // page, a second row in the footer) or the fonts are larger (150 % on Windows), the window grows to hold
  // them.
  layout_->setSizeConstraint(QLayout::SetMinimumSize);
  // Widgets sit at the top; the spare height collects below them.
  layout_->addStretch(1);
  spare_ = layout_->itemAt(layout_->count() - 1);
}

int WidgetStack::end_of_stack() const { return layout_->indexOf(spare_); }

void WidgetStack::pack(QWidget* widget, int pad_x, int pad_y) {
  layout_->insertItem(end_of_stack(), new PaddedWidgetItem(widget, pad_x, pad_y));
}

void WidgetStack::move_to_bottom(QWidget* widget) {
  const int index = layout_->indexOf(widget);
  if (index < 0) return;
  QLayoutItem* item = layout_->takeAt(index);
  layout_->insertItem(end_of_stack(), item);
}

void WidgetStack::set_footer(QWidget* widget) { layout_->addWidget(widget); }

}  // namespace tape
