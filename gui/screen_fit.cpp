/*
 * Fits a window's contents and frame into a screen's available area. show_on_screen takes the
 * screen and centre from the owner window when that is visible, gathers the minimum size and the
 * frame, and passes them to fitted_geometry, which only calculates and touches no window.
 */
#include "screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace tape {

QRect fitted_geometry(QSize wanted, QSize minimum, QMargins frame, QRect available, QPoint centre) {
  const QSize room = available.marginsRemoved(frame).size();
  // The minimum is applied last, so it wins over the room: wanted 900 high, room 600 and minimum
  // 700 give 700.
  const QSize size = wanted.boundedTo(room).expandedTo(minimum);
  const QSize outer = size.grownBy(frame);
  // std::clamp needs its upper bound no lower than its lower one, hence the std::max: a frame 1200
  // wide in an area 1000 wide starts at the area's left edge. QRect::right() is left + width - 1,
  // hence the + 1.
  const int left = std::clamp(centre.x() - outer.width() / 2, available.left(),
                              std::max(available.left(), available.right() + 1 - outer.width()));
  const int top = std::clamp(centre.y() - outer.height() / 2, available.top(),
                             std::max(available.top(), available.bottom() + 1 - outer.height()));
  return QRect(QPoint(left + frame.left(), top + frame.top()), size);
}

QMargins frame_of(const QWidget* window) {
  QMargins platform;
  // The handle is null until the native window exists; the zero margins then give way to the
  // allowance.
  if (const QWindow* handle = window->windowHandle()) platform = handle->frameMargins();
  return QMargins(std::max(platform.left(), WINDOW_FRAME_ALLOWANCE.left()),
                  std::max(platform.top(), WINDOW_FRAME_ALLOWANCE.top()),
                  std::max(platform.right(), WINDOW_FRAME_ALLOWANCE.right()),
                  std::max(platform.bottom(), WINDOW_FRAME_ALLOWANCE.bottom()));
}

void show_on_screen(QWidget* window, QSize wanted) {
  const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
  QScreen* screen = owner && owner->isVisible() ? owner->screen() : QGuiApplication::primaryScreen();
  if (!screen) {
    window->resize(wanted);
    window->show();
    return;
  }
  const QRect available = screen->availableGeometry();
  const QPoint centre = owner && owner->isVisible() ? owner->frameGeometry().center() : available.center();
  const QRect geometry = fitted_geometry(wanted, window->minimumSizeHint().expandedTo(window->minimumSize()),
                                         frame_of(window), available, centre);
  window->setGeometry(geometry);
  window->show();
}

}  // namespace tape
