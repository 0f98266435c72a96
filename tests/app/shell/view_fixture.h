// A shell test whose windows the Qt view draws (offscreen under CTest).
#pragma once

#include <gtest/gtest.h>

#include "platform/ui/qt/view.h"
#include "tests/app/shell/window_fixture.h"
#include "tests/platform/ui/qt/click.h"

namespace varnel {

using testing::click_in_window;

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
