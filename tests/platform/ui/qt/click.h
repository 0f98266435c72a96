// A click on a widget as the window system gives it to its window, so Qt judges it as a real
// click: it hands out the keyboard focus, and a window that a modal one blocks takes none.
#pragma once

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace varnel::testing {

// A left click in the middle of `w`.
inline void click_in_window(QWidget* w) {
  ASSERT_NE(w, nullptr);
  QWidget* window = w->window();
  ASSERT_NE(window->windowHandle(), nullptr);
  const QPointF at = w->mapTo(window, QRectF(w->rect()).center());
  QMouseEvent press(QEvent::MouseButtonPress, at, window->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, window->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QGuiApplication::sendEvent(window->windowHandle(), &press);
  QGuiApplication::sendEvent(window->windowHandle(), &release);
}

}  // namespace varnel::testing
