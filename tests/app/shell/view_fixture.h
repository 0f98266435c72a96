// A shell test whose windows the Qt view draws (offscreen under CTest).
#pragma once

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "platform/ui/qt/view.h"
#include "tests/app/shell/window_fixture.h"

namespace varnel {

// A left click in the middle of a widget, given to its window as the window system gives it
// (Qt then hands out the keyboard focus as for a real click).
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

class ViewFixture : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    static char name[] = "varnel_view_test";
    static char* argv[] = {name, nullptr};
    static int argc = 1;
    ASSERT_TRUE(ui::qt::install_view(argc, argv));
  }
  void TearDown() override {
    ui::qt::uninstall_view();
    WindowFixture::TearDown();
  }
};

}  // namespace varnel
