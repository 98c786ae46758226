// Where the programs' own windows open: whole within the available area of their screen (the task bar left
// out) at every scale, at the size they ask for where that fits and smaller where it does not, down to what
// their layout needs; centred over the window they belong to, or on the screen. UI thread only.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace tape {

// What a window's frame takes around its contents on Windows 10 and 11 (title bar, and the borders that are
// part of its frame), in device-independent pixels: room kept for it wherever the platform reports less, as
// before a window is shown or on a headless platform.
inline constexpr QMargins WINDOW_FRAME_ALLOWANCE{8, 31, 8, 8};

// The geometry of a window's contents that asks for `wanted`, needs at least `minimum` and has the frame
// `frame`: as large as `wanted` where `available` holds it with its frame, no smaller than `minimum`, its
// frame centred on `centre` and moved inside `available` where it would cross an edge. A window whose minimum
// does not fit is kept at its top left corner.
[[nodiscard]] QRect fitted_geometry(QSize wanted, QSize minimum, QMargins frame, QRect available,
                                    QPoint centre);

// The frame `window` has or, before it has one, will have: the platform's, never less than
// WINDOW_FRAME_ALLOWANCE on any side.
[[nodiscard]] QMargins frame_of(const QWidget* window);

// Sizes and places the top-level `window` by fitted_geometry on the screen of the window it belongs to (or
// the primary screen), asking for `wanted` and at least its layout's minimum, and shows it.
void show_on_screen(QWidget* window, QSize wanted);

}  // namespace tape
