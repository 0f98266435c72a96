// Both main windows drawn by the Qt view (offscreen): each renders at its panel size and
// shows more than a blank panel. The pictures are kept beside the test for a look.
#include <gtest/gtest.h>

#include <set>

#include "platform/ui/qt/view.h"
#include "tests/app/shell/window_fixture.h"

namespace varnel {
namespace {

class Screenshot : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    static char name[] = "app_shell_screenshot_test";
    static char* argv[] = {name, nullptr};
    static int argc = 1;
    ASSERT_TRUE(ui::qt::install_view(argc, argv));
  }
  void TearDown() override {
    ui::qt::uninstall_view();
    WindowFixture::TearDown();
  }

  void check_rendered(int panel, const char* file) {
    for (int i = 0; i < 5; ++i) ui::process_system_events();
    ui::Bitmap bitmap;
    ASSERT_EQ(ui::get_panel_display_bitmap(panel, bitmap), 0);
    int height = 0, width = 0;
    ui::get_panel_attribute(panel, ui::PanelAttr::Height, height);
    ui::get_panel_attribute(panel, ui::PanelAttr::Width, width);
    EXPECT_EQ(bitmap.width, width);
    EXPECT_EQ(bitmap.height, height);
    ASSERT_EQ(bitmap.rgb.size(), static_cast<std::size_t>(bitmap.width) * bitmap.height * 3);
    std::set<int> colours;
    for (std::size_t i = 0; i + 2 < bitmap.rgb.size() && colours.size() < 16; i += 3 * 97)
      colours.insert(bitmap.rgb[i] << 16 | bitmap.rgb[i + 1] << 8 | bitmap.rgb[i + 2]);
    EXPECT_GT(colours.size(), 3u) << "the window looks blank";
    EXPECT_EQ(ui::save_bitmap_jpeg(bitmap, std::string(SCREENSHOT_DIR "/") + file, 90), 0);
  }
};

TEST_F(Screenshot, BothMainWindowsRender) {
  write_file("varnel.cfg", "[Pellam]\r\nPellam Position Source=1\r\n");
  ASSERT_EQ(build_static_window(), 1);
  check_rendered(panels.ADSB, "static_main_window.jpg");
  discard_static_panels();
  app_settings.app_mode = 1;
  ASSERT_EQ(build_dynamic_window(1, nullptr), 1);
  check_rendered(panels.DYNA_MAIN, "dynamic_main_window.jpg");
  discard_dynamic_panels();
}

}  // namespace
}  // namespace varnel
