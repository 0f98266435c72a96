/*
 * Tests how each mode's window starts and how run_mode_loop moves between the two modes. The areas
 * covered are the range repair of settings read from varnel.cfg, the serial-port rings, the
 * cleanup of leftover temporary files, and the one-time reports of interrupted writes and of
 * unreadable settings or COM-port files. Each test writes its files by relative name, then builds
 * a window directly or runs the mode loop under a scripted Operator, whose popups_seen list proves
 * that a report appears only once. Where one test builds twice, ui::reset, cleared panels and tabs
 * handles and a fresh register_panel_files bring the UI back to its unbuilt state in between.
 */
#include "app/shell/mode_loop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/core/config_file.h"
#include "app/core/folders.h"
#include "app/core/helpers.h"
#include "app/core/serial_ports.h"
#include "platform/sys/kept_text.h"
#include "platform/sys/private_folder.h"
#include "platform/ui/script/operator.h"
#include "tests/app/core/framed_file_check.h"
#include "tests/app/shell/window_fixture.h"
#include "tests/platform/sys/fifo_guard.h"

namespace varnel {
namespace {

using ::testing::ElementsAre;

// Adds nothing to WindowFixture; it only groups the start-up tests.
class StartUp : public WindowFixture {};

// ---- Repairs -------------------------------------------------------------------------------

struct RepairCase {
  const char* name;
  // Sets one setting to the value under test.
  std::function<void()> set;
  // Checks that setting after the repair.
  std::function<void()> check;
};

// Boundaries traced by the cases: altitude -1000 to 126750 is kept and anything else becomes 5000.
// Bearing 0.0 and 29.9 become 30.0 while 359.9 stays. Test distance 10 to 10000 is kept, otherwise
// it becomes 500. Test speed 600.0 is kept, while 600.1 and 49.9 become 50.0. RF level -155 to -68
// is kept.
TEST_F(StartUp, RepairTables) {
  auto& g = generator_settings;
  auto& ref = position_reference;
  const RepairCase dynamic_cases[] = {
      {"altitude -1000 kept", [&] { ref.altitude_ft = -1000; }, [&] { EXPECT_EQ(ref.altitude_ft, -1000); }},
      {"altitude 126750 kept", [&] { ref.altitude_ft = 126750; }, [&] { EXPECT_EQ(ref.altitude_ft, 126750); }},
      {"altitude -1001", [&] { ref.altitude_ft = -1001; }, [&] { EXPECT_EQ(ref.altitude_ft, 5000); }},
      {"altitude 126751", [&] { ref.altitude_ft = 126751; }, [&] { EXPECT_EQ(ref.altitude_ft, 5000); }},
      {"bearing 29.9", [&] { g.bearing_deg = 29.9; }, [&] { EXPECT_DOUBLE_EQ(g.bearing_deg, 30.0); }},
      {"bearing 0.0", [&] { g.bearing_deg = 0.0; }, [&] { EXPECT_DOUBLE_EQ(g.bearing_deg, 30.0); }},
      {"bearing 359.9 kept", [&] { g.bearing_deg = 359.9; }, [&] { EXPECT_DOUBLE_EQ(g.bearing_deg, 359.9); }},
      {"test distance 10 kept", [&] { g.test_distance_nmi = 10; }, [&] { EXPECT_DOUBLE_EQ(g.test_distance_nmi, 10); }},
      {"test distance 10000 kept", [&] { g.test_distance_nmi = 10000; },
       [&] { EXPECT_DOUBLE_EQ(g.test_distance_nmi, 10000); }},
      {"test distance 9.5", [&] { g.test_distance_nmi = 9.5; }, [&] { EXPECT_DOUBLE_EQ(g.test_distance_nmi, 500); }},
      {"test distance 10001", [&] { g.test_distance_nmi = 10001; },
       [&] { EXPECT_DOUBLE_EQ(g.test_distance_nmi, 500); }},
      {"test speed 600.0 kept", [&] { g.test_speed_kts = 600.0; }, [&] { EXPECT_DOUBLE_EQ(g.test_speed_kts, 600.0); }},
      {"test speed 600.1", [&] { g.test_speed_kts = 600.1; }, [&] { EXPECT_DOUBLE_EQ(g.test_speed_kts, 50.0); }},
      {"test speed 49.9", [&] { g.test_speed_kts = 49.9; }, [&] { EXPECT_DOUBLE_EQ(g.test_speed_kts, 50.0); }},
      {"delay speed 500.1", [&] { g.delay_speed_kts = 500.1; }, [&] { EXPECT_DOUBLE_EQ(g.delay_speed_kts, 0.1); }},
      {"delay distance 0.5", [&] { g.delay_distance_nmi = 0.5; },
       [&] { EXPECT_DOUBLE_EQ(g.delay_distance_nmi, 1.0); }},
      {"delay accel -126751", [&] { g.delay_accel_ftps2 = -126751; },
       [&] { EXPECT_DOUBLE_EQ(g.delay_accel_ftps2, 5.0); }},
      {"test accel 126750 kept", [&] { g.test_accel_ftps2 = 126750; },
       [&] { EXPECT_DOUBLE_EQ(g.test_accel_ftps2, 126750); }},
      {"31 February kept", [&] { g.start_month = 2, g.start_day = 31; },
       [&] { EXPECT_EQ(g.start_month * 100 + g.start_day, 231); }},
      {"month 13", [&] { g.start_month = 13; }, [&] { EXPECT_EQ(g.start_month, 1); }},
      {"year 1899", [&] { g.start_year = 1899; }, [&] { EXPECT_EQ(g.start_year, 2000); }},
      {"year 2201", [&] { g.start_year = 2201; }, [&] { EXPECT_EQ(g.start_year, 2000); }},
      {"hour 24, minute 60, second -1", [&] { g.start_hour = 24, g.start_minute = 60, g.start_second = -1; },
       [&] { EXPECT_EQ(g.start_hour + g.start_minute + g.start_second, 0); }},
      {"clock user in small letters", [&] { copy_text(g.clock, "user"); },
       [&] { EXPECT_STREQ(g.clock, "INTERNAL"); }},
      {"clock GPSRX kept", [&] { copy_text(g.clock, "GPSRX"); }, [&] { EXPECT_STREQ(g.clock, "GPSRX"); }},
      {"sbas anything but OFF", [&] { copy_text(g.sbas, "off"); }, [&] { EXPECT_STREQ(g.sbas, "AUTO"); }},
      {"sbas OFF kept", [&] { copy_text(g.sbas, "OFF"); }, [&] { EXPECT_STREQ(g.sbas, "OFF"); }},
      // The generator takes -155 to -68 dBm; a level it refuses becomes -130.
      {"RF level 0", [&] { g.rf_level = 0; }, [&] { EXPECT_EQ(g.rf_level, -130); }},
      {"RF level -156", [&] { g.rf_level = -156; }, [&] { EXPECT_EQ(g.rf_level, -130); }},
      {"RF level -67", [&] { g.rf_level = -67; }, [&] { EXPECT_EQ(g.rf_level, -130); }},
      {"RF level -155 kept", [&] { g.rf_level = -155; }, [&] { EXPECT_EQ(g.rf_level, -155); }},
      {"RF level -68 kept", [&] { g.rf_level = -68; }, [&] { EXPECT_EQ(g.rf_level, -68); }},
  };
  // Each case starts from reset_settings plus in-range values for the route fields. Only the one
  // field the case changes is out of range, so the check sees that field's repair alone.
  for (const auto& c : dynamic_cases) {
    SCOPED_TRACE(c.name);
    reset_settings();
    g.bearing_deg = 90, g.delay_distance_nmi = 5, g.delay_speed_kts = 3, g.delay_accel_ftps2 = 1;
    g.test_distance_nmi = 500, g.test_speed_kts = 250, g.test_accel_ftps2 = 20;
    g.start_month = 1, g.start_day = 1, g.start_year = 2020;
    copy_text(g.clock, "USER");
    c.set();
    repair_dynamic_settings();
    c.check();
  }
  // The static pass repairs only what its page shows: no route values.
  reset_settings();
  g.bearing_deg = 0.0;
  g.test_speed_kts = 1.0;
  ref.altitude_ft = 200000;
  g.rf_level = -50;
  repair_static_settings();
  EXPECT_DOUBLE_EQ(g.bearing_deg, 0.0);
  EXPECT_DOUBLE_EQ(g.test_speed_kts, 1.0);
  EXPECT_EQ(ref.altitude_ft, 5000);
  EXPECT_EQ(g.rf_level, -130);
}

// Each part is cut, not rounded. 3725.6 s is 1 h, 2 min and 5.6 s, giving "01:02:05"; 59.999 gives
// 59 seconds; 360000 s is 100 hours, which widens the hour field to three digits.
TEST(ElapsedTime, EachPartIsTruncated) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {{0.0, "00:00:00"}, {3725.6, "01:02:05"}, {59.999, "00:00:59"}, {360000.0, "100:00:00"}};
  for (const auto& c : cases) {
    char text[32];
    format_elapsed_time(c.seconds, text);
    EXPECT_STREQ(text, c.text) << c.seconds;
  }
}

// ---- Serial port rings ----------------------------------------------------------------------

std::vector<std::pair<std::string, int>> ring_items(int panel, int ring) {
  // Label and value pairs are collected in ring index order, so comparisons against expected lists
  // are order-sensitive.
  std::vector<std::pair<std::string, int>> items;
  int count = 0;
  ui::get_num_list_items(panel, ring, count);
  for (int i = 0; i < count; ++i) {
    std::string label;
    int value = 0;
    ui::get_label_from_index(panel, ring, i, label);
    ui::get_value_from_index(panel, ring, i, value);
    items.emplace_back(label, value);
  }
  return items;
}

// Only COM 5 and 3 are found. Calder's 7 and Pellam's Auto value 33 are not found, so both become
// 3, the ring's first item; Brask's 5 is found and stays. Each ring lists the found ports in
// ascending order, then "Auto".
TEST_F(StartUp, PortRingsHoldTheFoundPortsAndAuto) {
  map_com_port(5);
  map_com_port(3);
  write_file("varnel.cfg", "[Calder]\r\nCalder Comm Port=7\r\n[Brask]\r\nBrask Comm Port=5\r\n"
                           "[Pellam]\r\nPellam Comm Port=33\r\n");
  ASSERT_EQ(build_static_window(), 1);
  EXPECT_EQ(serial_port_count, 2);
  EXPECT_EQ(calder_link.comm_port, 3);
  EXPECT_EQ(brask_link.comm_port, 5);
  EXPECT_EQ(pellam_link.comm_port, 3);  // "Auto" is replaced like any other number
  const std::vector<std::pair<std::string, int>> expected = {{"3", 3}, {"5", 5}, {"Auto", 33}};
  EXPECT_EQ(ring_items(panels.CALDER, CALDER_COMMPORT), expected);
  EXPECT_EQ(ring_items(panels.BRASK, BRASK_COMMPORT), expected);
  EXPECT_EQ(ring_items(panels.PELLAM, PELLAM_PELLAMCOMMPORT), expected);
  EXPECT_EQ(number(panels.CALDER, CALDER_COMMPORT), 3);
}

// With no port found, the configured 7 and 9 stay as read and the ring keeps every item from the
// panel file.
TEST_F(StartUp, WithoutSerialPortsTheRingsAndSettingsStay) {
  write_file("varnel.cfg", "[APP MODE]\r\nApp Mode=1\r\n[Calder]\r\nCalder Comm Port=7\r\n"
                           "[Pellam]\r\nPellam Comm Port=9\r\n");
  app_settings.app_mode = 1;
  ASSERT_EQ(build_dynamic_window(1, nullptr), 1);
  EXPECT_EQ(serial_port_count, 0);
  EXPECT_EQ(calder_link.comm_port, 7);
  const auto items = ring_items(panels.INST_SETUP, INST_SETUP_PELLAMCOMMPORT);
  ASSERT_EQ(items.size(), 17u);  // the panel file's COM1..COM16 and "Auto"
  EXPECT_EQ(items.back(), (std::pair<std::string, int>{"Auto", 33}));
  EXPECT_EQ(number(panels.INST_SETUP, INST_SETUP_PELLAMCOMMPORT), 9);
}

// A COM-port file that cannot be used (a FIFO would hold the start-up before any window)
// is left out, and the operator is told once what was refused and why.
TEST_F(StartUp, AnUnusableComPortFileIsReportedOnceAndLeftOut) {
  const std::string file = (dir_ / "comports.cfg").string();
  const struct {
    const char* name;
    std::function<void()> make;
    const char* reason;
  } cases[] = {
      {"fifo", [&] { ASSERT_TRUE(varnel::testing::make_fifo(file)); }, "it is not a regular file"},
      {"over 64 KB", [&] { write_file("comports.cfg", "COM3=/dev/ttyUSB0\n" + std::string(64 * 1024, '#')); },
       "it is larger than 64 KB"},
  };
  // Points the port search at the file that each case builds anew.
  io::set_port_map_file(file);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(file);
    c.make();
    ui::script::Operator op;
    // Answers the one report popup the build raises.
    op.answer_popup(1);
    ui::script::RunResult result;
    int built = 0;
    ASSERT_TRUE(varnel::testing::returns_without_waiting(file, [&] {
      result = op.run([&] {
        built = build_static_window();
        // A second search in the same run must not add a popup, so the count below stays 1.
        fill_comm_port_lists();  // a later port search says nothing new
      });
    }));
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(built, 1);
    EXPECT_EQ(serial_port_count, 0);
    ASSERT_EQ(op.popups_seen().size(), 1u);
    EXPECT_THAT(op.popups_seen()[0],
                ::testing::HasSubstr("The COM-port file " + file + " was not read: " + c.reason + "."));
    // Resetting the UI and the handles, then registering the panel files again, lets the next case
    // build from nothing.
    ui::reset();
    panels = {};
    tabs = {};
    ASSERT_EQ(register_panel_files(), 0);
  }
}

// What a crash between writing a temporary file and renaming it left in the program's
// folders is gone once a window is up; files of any other name stay, and so does the
// temporary file of a save still running (its process, here this one, lives). A save's
// temporary is ".tmp", six letters for the file, five for the process id, three more: the
// ids "zzzzz" and "00000" belong to no process.
TEST_F(StartUp, LeftoversOfInterruptedWritesAreRemoved) {
  ASSERT_TRUE(ensure_program_folders());
  std::string running = "00000";
  // Writes the process id as five base-36 digits, the lowest digit last, keeping only the low
  // five. For example, pid 1234 = 34 × 36 + 10 gives "000ya".
  for (auto pid = static_cast<unsigned>(::getpid()), i = 5u; i-- > 0; pid /= 36)
    running[i] = "0123456789abcdefghijklmnopqrstuvwxyz"[pid % 36];
  // Each ".tmp" name is six characters, a five-character id of no process ("zzzzz" or "00000"),
  // then three more, as in "k3x9q0" + "zzzzz" + "abc".
  const std::string leftovers[] = {
      ".tmpk3x9q0zzzzzabc",           "static_log/.tmp0a1b2c00000a1b",      "dynamic_log/.export-Qw3rT9.pdf",
      "dynamic_log/.page-a1B2c3.jpg", "dynamic_log/.varnel-pdf-Zz9Yy8.tmp", "user_defined/.tmpzzzzzzzzzzz000",
      ".varnel_write_AbC123"};
  // Kept names fail the pattern in different ways. ".page-a1B2c" has five characters after the
  // dash, not six. ".pdf.bak" adds a suffix. ".tmpZZZZZZ…" uses capitals. ".tmp123" is too short.
  // The last name carries this live process's id.
  const std::string kept[] = {"static_log/capture.ads",          "dynamic_log/report.pdf",
                              "dynamic_log/.page-a1B2c.jpg",     "dynamic_log/.export-Qw3rT9.pdf.bak",
                              "user_defined/.tmpZZZZZZ00000000", ".tmp123",
                              ".tmpk3x9q0" + running + "abc"};
  for (const std::string& name : leftovers) write_file(name, "x");
  for (const std::string& name : kept) write_file(name, "x");
  // The leftover files are removed by the build alone.
  ASSERT_EQ(build_static_window(), 1);
  for (const std::string& name : leftovers) EXPECT_FALSE(std::filesystem::exists(name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(name)) << name;
}

// A copy of an old text that a killed write in place left in the state folder: the window
// built next names the file and the copy in a message, once; the copy stays for the user.
TEST_F(StartUp, AnInterruptedWriteInPlaceIsReportedOnceWithItsFileAndCopy) {
  sys::FileResult made;
  // The copy and record paths are formed by appending to state, so state ends in a separator.
  const std::string state = sys::state_folder(made);
  ASSERT_FALSE(state.empty()) << made.reason();
  const std::string file = (dir_ / "varnel.cfg").string();
  // The copy and its record share the base name. The .old file holds the old text, and the .path
  // file holds the path of the file it belongs to.
  const std::string copy = state + "varnel.cfg.Xy12z9.old", record = state + "varnel.cfg.Xy12z9.path";
  write_file("varnel.cfg", "[Settings]\r\nNEW TEXT WRITTEN PART");
  write_file(copy, "[Settings]\r\nold text whole\r\n");
  write_file(record, file + "\n");
  ui::script::Operator op;
  op.answer_popup(1);
  ui::script::RunResult result = op.run([] { ASSERT_EQ(build_static_window(), 1); });
  ASSERT_TRUE(result.ok) << result.message;
  ASSERT_EQ(op.popups_seen().size(), 1u);
  EXPECT_THAT(op.popups_seen()[0], ::testing::HasSubstr("WARNING: File Write Interrupted: "));
  EXPECT_THAT(op.popups_seen()[0], ::testing::HasSubstr("\n\n" + file + "\nIts old text: " + copy + "\n\n"));
  // After a reset and a rebuild the popup count must still be 1, and the copy must remain.
  ui::reset();
  panels = {};
  tabs = {};
  ASSERT_EQ(register_panel_files(), 0);
  result = op.run([] { ASSERT_EQ(build_static_window(), 1); });
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(op.popups_seen().size(), 1u) << "told once";
  EXPECT_TRUE(std::filesystem::exists(copy));
  // The program keeps the copy and record, so they are removed here to leave the folder clean.
  std::filesystem::remove(copy);
  std::filesystem::remove(record);
}

// A name holding a line break (legal, as is any byte but NUL) and other control bytes keeps
// the message's lines whole: each shows as "<LF>", "<CR>" or "<0xNN>". A copy whose record
// does not hold its file's name whole is reported all the same, without the name.
TEST_F(StartUp, AnInterruptedWriteOfANameWithALineBreakShowsOnOneLine) {
  sys::FileResult made;
  const std::string state = sys::state_folder(made);
  ASSERT_FALSE(state.empty()) << made.reason();
  // The name holds a line feed, a carriage return and the byte 0x01.
  const std::string file = (dir_ / "var\nnel\r\x01.cfg").string();
  const std::string copy = state + "var_nel__.cfg.Ab34z9.old", record = state + "var_nel__.cfg.Ab34z9.path";
  const std::string unnamed = state + "unnamed.cfg.Cd56z9.old", unnamed_record = state + "unnamed.cfg.Cd56z9.path";
  write_file(file, "[Settings]\r\nNEW TEXT WRITTEN PART");
  write_file(copy, "[Settings]\r\nold text whole\r\n");
  // The path line gives the name's byte count, file.size(), so the name with its own line break
  // can be read whole. The second record's "9999x" count does not hold it.
  write_file(record, "/\npath " + std::to_string(file.size()) + "\n" + file + "\nlength 6\nfnv1a64 85944171f73967e8\n");
  write_file(unnamed, "[Settings]\r\nold text whole\r\n");
  write_file(unnamed_record, "/\npath 9999x\n" + file + "\nlength 6\nfnv1a64 85944171f73967e8\n");
  ui::script::Operator op;
  op.answer_popup(1);
  ui::script::RunResult result = op.run([] { ASSERT_EQ(build_static_window(), 1); });
  ASSERT_TRUE(result.ok) << result.message;
  ASSERT_EQ(op.popups_seen().size(), 1u);
  // \n shows as <LF>, \r as <CR> and \x01 as <0x01>, so the name stays on one line of the message.
  EXPECT_THAT(op.popups_seen()[0], ::testing::HasSubstr("\n\n" + dir_.string() + "/var<LF>nel<CR><0x01>.cfg\nIts old text: " +
                                                        copy + "\n\n"));
  EXPECT_THAT(op.popups_seen()[0],
              ::testing::HasSubstr("\n\n(its record does not hold the file's name whole)\nIts old text: " + unnamed));
  // All four files must survive the report; they are removed afterwards.
  for (const std::string& path : {copy, record, unnamed, unnamed_record}) {
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    std::filesystem::remove(path);
  }
}

// The extreme pair checks the sign where a plain difference of the two values would overflow
// int32_t.
TEST(ComparePorts, OrdersAscendingWithoutOverflow) {
  int32_t ports[] = {12, 3, 255, 7, 1};
  std::qsort(ports, 5, sizeof ports[0], compare_ints);
  EXPECT_THAT(ports, ElementsAre(1, 3, 7, 12, 255));
  const int32_t lo = INT32_MIN, hi = INT32_MAX;
  EXPECT_LT(compare_ints(&lo, &hi), 0);
  EXPECT_GT(compare_ints(&hi, &lo), 0);
}

// ---- Static start ---------------------------------------------------------------------------

TEST_F(StartUp, StaticWindowShowsTitleTabsMenusAndRepairedSettings) {
  // Values to be repaired: Clock "user" becomes INTERNAL, Month 13 becomes 1 and Altitude 126751
  // becomes 5000. Position Source 0 leaves the generator tab out.
  write_file("varnel.cfg",
             "[APP MODE]\r\nApp Mode=0\r\n[Pellam]\r\nPellam Clock=user\r\nPellam Month=13\r\nPellam Day=31\r\n"
             "Pellam Year=2025\r\nPellam RF Level=-120\r\nPellam SBAS=OFF\r\nPellam Position Source=0\r\n"
             "[Setting]\r\nPosition Format=1\r\nStatic Auto Config=1\r\n"
             "[Aircraft Summary]\r\nOperator=Acme Air\r\n[Calder]\r\nCalder SN=C-77\r\n"
             "[Position Reference]\r\nLongitude Reference=-122.5\r\nLatitude Reference=47.25\r\n"
             "Altitude Reference=126751\r\n");
  ASSERT_EQ(build_static_window(), 1);

  std::string title;
  ui::get_panel_attribute(panels.ADSB, ui::PanelAttr::Title, title);
  EXPECT_EQ(title, "Varnel 2.1 - Static Test Mode");
  int visible = 0;
  ui::get_panel_attribute(panels.ADSB, ui::PanelAttr::Visible, visible);
  EXPECT_EQ(visible, 1);

  EXPECT_THAT(tab_labels(tabs.main_tabs), ElementsAre("  Data  ", "  Report  ", "  Instrument  "));
  EXPECT_THAT(tab_labels(tabs.data_tabs), ElementsAre("Airborne", "Ground"));
  EXPECT_THAT(tab_labels(tabs.airborne_tabs), ElementsAre("Address/Call Sign", "Physical", "Position", "Quality"));
  EXPECT_THAT(tab_labels(tabs.ground_tabs), ElementsAre("Address/Call Sign", "Physical", "Position", "Quality"));
  EXPECT_THAT(tab_labels(tabs.report_tabs), ElementsAre(" Aircraft Summary ", " Report "));
  EXPECT_THAT(tab_labels(tabs.instrument_tabs), ElementsAre("Calder"));  // no generator as position source
  int active = 0;
  ui::tab_get_attribute(tabs.main_tabs, ui::TabCtrlAttr::ActivePage, active);
  EXPECT_EQ(active, panels.DATAPNL);
  EXPECT_EQ(tab_color(tabs.main_tabs, panels.DATAPNL), 0xE0E0E0);
  EXPECT_EQ(tab_color(tabs.main_tabs, panels.INSTPNL), 0xF0F0F0);
  int t = 0, l = 0, h = 0, w = 0;
  ui::tab_get_bounds(tabs.airborne_tabs, t, l, h, w);
  EXPECT_EQ(std::vector<int>({t, l, h, w}), std::vector<int>({15, 0, 600, 950}));
  std::string font;
  ui::tab_get_attribute(tabs.data_tabs, ui::TabCtrlAttr::FontName, font);
  EXPECT_EQ(font, "TabFont");
  ui::FontSpec spec;
  ASSERT_TRUE(ui::find_meta_font("TabFont", spec));
  EXPECT_EQ(spec.face, "Arial");
  EXPECT_EQ(spec.point_size, 14);
  EXPECT_TRUE(spec.bold);

  EXPECT_EQ(checked(MENUBAR_MODE_STATIC), 1);
  EXPECT_EQ(checked(MENUBAR_MODE_DYNAMIC), 0);
  EXPECT_EQ(checked(24), 0);
  EXPECT_EQ(checked(25), 1);
  EXPECT_EQ(checked(26), 0);

  // Repaired settings, in memory and on the page.
  EXPECT_EQ(position_reference.altitude_ft, 5000);
  // The repaired altitude must reach every page that shows it, not only memory.
  EXPECT_EQ(label(panels.PELLAM, PELLAM_ALTITUDE), "5000");
  EXPECT_EQ(label(panels.POSITION, POSITION_ALTREF), "5000");
  EXPECT_EQ(label(panels.POS_GND, POS_GND_ALTREF), "5000");
  EXPECT_STREQ(generator_settings.clock, "INTERNAL");
  EXPECT_EQ(text(panels.PELLAM, PELLAM_CLOCK), "INTERNAL");
  // With the clock at INTERNAL the start date and time controls are dimmed; the dynamic test shows
  // them undimmed under a USER clock.
  for (int c : {PELLAM_MO, PELLAM_DD, PELLAM_YY, PELLAM_HH, PELLAM_MM, PELLAM_SS})
    EXPECT_EQ(attribute(panels.PELLAM, c, ui::CtrlAttr::Dimmed), 1) << c;
  // Month 13 was repaired to 1, while day 31 is kept.
  EXPECT_EQ(number(panels.PELLAM, PELLAM_MO), 1);
  EXPECT_EQ(number(panels.PELLAM, PELLAM_DD), 31);
  EXPECT_EQ(label(panels.PELLAM, PELLAM_RFLEVEL), "-120");
  EXPECT_EQ(label(panels.PELLAM, PELLAM_RFPORT), "Direct");
  EXPECT_EQ(label(panels.PELLAM, PELLAM_SBAS_STATE), "Off");
  // 0.25 degree shows as 15.00000 minutes and 0.5 as 30.00000. The sign becomes the N or W letter.
  EXPECT_EQ(label(panels.POSITION, POSITION_LATITUDE), "47\xB0 15.00000' N");
  EXPECT_EQ(label(panels.PELLAM, PELLAM_LONGITUDE), "122\xB0 30.00000' W");
  EXPECT_EQ(pellam_link.baud_rate, 4800);

  // The reference position from the file is passed on in exactly one call.
  EXPECT_EQ(reference_call.calls, 1);
  EXPECT_DOUBLE_EQ(reference_call.longitude, -122.5);
  EXPECT_DOUBLE_EQ(reference_call.latitude, 47.25);

  EXPECT_EQ(text(panels.SUMMARY, SUMMARY_OPERATOR), "Acme Air");
  EXPECT_EQ(text(panels.SUMMARY, SUMMARY_ATCSN), "C-77");
  EXPECT_EQ(text(panels.SUMMARY, SUMMARY_TEXTMSG_13), "Calder Serial Number:");
  EXPECT_EQ(attribute(panels.SUMMARY, SUMMARY_PELLAMSN, ui::CtrlAttr::Visible), 0);
  EXPECT_STREQ(app_settings.atc_generator, "Calder");
  EXPECT_EQ(app_settings.report_format, 1);

  EXPECT_EQ(text(panels.ADSB, ADSB_ADSBFILE), "None");
  EXPECT_EQ(text(panels.ADSB, ADSB_UATFILE), "None");
  EXPECT_EQ(text(panels.ADSB, ADSB_TEXTMSG), "");
  std::string cell;
  ui::get_cell_value(panels.ADSB, ADSB_AC20165TABLE, {2, 2}, cell);
  EXPECT_EQ(cell, "No Data");
  ui::get_cell_value(panels.QUAL_GND, kDataTableControl, {7, 8}, cell);
  EXPECT_EQ(cell, "- - - -");
  EXPECT_TRUE(ui::built_in_menu_item_hidden(panels.ADDRESS, kDataTableControl, -3));
  for (int c : {CALDER_DATA_DUMP, CALDER_UAT_DUMP, CALDER_HELP})
    EXPECT_EQ(attribute(panels.CALDER, c, ui::CtrlAttr::Visible), 0) << c;
  EXPECT_EQ(number(panels.CALDER, CALDER_STATAUTOCONFIG), 1);
  EXPECT_EQ(number(panels.BRASK, BRASK_STATAUTOCONFIG), 1);
  EXPECT_EQ(number(panels.CALDER, CALDER_GPSFIX), 1);
  EXPECT_EQ(label(panels.CALDER, CALDER_GPSFIX), "No GPS Position Fix");
  EXPECT_EQ(text(panels.CALDER, CALDER_TESTTIME), "00:00:00");
  std::string url;
  ui::get_attribute(panels.about_box, STAT_ABOUT_WEB, ui::CtrlAttr::HyperlinkUrl, url);
  // The about box's link must not contain "http".
  EXPECT_EQ(url.find("http"), std::string::npos) << "the link points to the project's own documentation";
  EXPECT_EQ(text(panels.about_box, STAT_ABOUT_VERSION), "2.1");
}

TEST_F(StartUp, StaticInstrumentTabsIncludeTheGeneratorWhenItIsThePositionSource) {
  write_file("varnel.cfg", "[Pellam]\r\nPellam Position Source=1\r\n");
  ASSERT_EQ(build_static_window(), 1);
  EXPECT_THAT(tab_labels(tabs.instrument_tabs), ElementsAre("Calder", "Pellam"));
  EXPECT_EQ(attribute(panels.SUMMARY, SUMMARY_PELLAMSN, ui::CtrlAttr::Visible), 1);
}

// Without varnel.cfg every setting starts at zero; the RF level must still be one the
// generator takes, on both generator pages.
TEST_F(StartUp, WithoutASettingsFileTheRfLevelIsOneTheGeneratorTakes) {
  ASSERT_EQ(build_static_window(), 1);
  EXPECT_EQ(label(panels.PELLAM, PELLAM_RFLEVEL), "-130");
  discard_static_panels();
  app_settings.app_mode = 1;
  ASSERT_EQ(build_dynamic_window(1, nullptr), 1);
  EXPECT_EQ(label(panels.INST_SETUP, INST_SETUP_RFLEVEL), "-130");
  EXPECT_EQ(generator_settings.rf_level, -130);
}

TEST_F(StartUp, SmallScreensPlaceTheMainWindowAtTheTop) {
  // A height of 767 puts the main window at top 30 and centres it across the width. At 768 the
  // panel file's placement, 8 and 20, is kept.
  for (int height : {767, 768}) {
    ui::reset();
    ui::set_screen_size(1366, height);
    write_file("varnel.cfg", "");
    ASSERT_EQ(build_static_window(), 1);
    int top = 0, left = 0;
    ui::get_panel_attribute(panels.ADSB, ui::PanelAttr::Top, top);
    ui::get_panel_attribute(panels.ADSB, ui::PanelAttr::Left, left);
    if (height == 767) {
      EXPECT_EQ(top, 30);
      EXPECT_NE(left, 20);  // centred
    } else {
      EXPECT_EQ(top, 8);  // where the panel file places it
      EXPECT_EQ(left, 20);
    }
    discard_static_panels();
  }
}

// ---- Dynamic start --------------------------------------------------------------------------

TEST_F(StartUp, DynamicWindowShowsTitleTabsMenusAndRepairedSettings) {
  // Values to be repaired: bearing 29.9 shows 30.0, distance 9.5 shows 500, speed 600.1 shows 50.0
  // and minute 61 reads back as 0.
  write_file("varnel.cfg",
             "[APP MODE]\r\nApp Mode=1\r\n[ATC Generator]\r\nATC Generator=Brask\r\n"
             "[Brask]\r\nBrask Comm Port=4\r\nBrask Baud Rate=19200\r\nBrask Port=1\r\nBrask SN=B-9\r\n"
             "[Pellam]\r\nPellam Bearing=29.9\r\nPellam Test Distance=9.5\r\nPellam Test Speed=600.1\r\n"
             "Pellam Delay Time=5\r\nPellam Clock=USER\r\nPellam Minute=61\r\n"
             "[Setting]\r\nPosition Format=2\r\nAuto Scroll=1\r\nDynamic Auto Config=1\r\n"
             "[Filter Enable]\r\nFilter Enable=1\r\n[Aircraft Summary]\r\nMilitary=1\r\nFlight ID=ABC123\r\n");
  app_settings.app_mode = 1;
  // 3725.6 seconds must show as "01:02:05" on the setup page.
  test_elapsed_seconds = 3725.6;
  char arg0[] = "varnel";
  char* argv[] = {arg0, nullptr};
  ASSERT_EQ(build_dynamic_window(1, argv), 1);

  std::string title;
  ui::get_panel_attribute(panels.DYNA_MAIN, ui::PanelAttr::Title, title);
  EXPECT_EQ(title, "Varnel 2.1 - Dynamic Test Mode");
  EXPECT_THAT(tab_labels(tabs.main_tabs), ElementsAre("  Instrument  ", "  Report  ", "  Latency  "));
  EXPECT_THAT(tab_labels(tabs.dynamic_report_tabs), ElementsAre("Aircraft Summary", "  Performance Report  "));
  EXPECT_THAT(tab_labels(tabs.setup_tabs), ElementsAre(" Delay Setting ", " Test Setting ", " Start Time "));
  EXPECT_THAT(tab_labels(tabs.page_tabs), ElementsAre("  Page 1  ", "  Page 2  ", "  Page 3  ", "  Page 4  "));
  EXPECT_THAT(tab_labels(tabs.latency_tabs),
              ElementsAre(" Instantaneous & Avg Latency ", " Position Error & Velocity @ Avg Latency",
                          " Instantaneous Position Error "));
  std::string font;
  ui::tab_get_attribute(tabs.setup_tabs, ui::TabCtrlAttr::FontName, font);
  EXPECT_EQ(font, "TabInstFont");
  EXPECT_EQ(tab_color(tabs.setup_tabs, panels.DELAY), 0xE0E0E0);
  EXPECT_EQ(tab_color(tabs.setup_tabs, panels.TEST), 0xF0F0F0);
  EXPECT_EQ(tab_color(tabs.setup_tabs, panels.STARTTIME), ui::kTabDefaultColor);
  int t = 0, l = 0, h = 0, w = 0;
  ui::tab_get_bounds(tabs.latency_tabs, t, l, h, w);
  EXPECT_EQ(std::vector<int>({t, l, h, w}), std::vector<int>({88, 13, 525, 900}));

  EXPECT_EQ(checked(MNBARDYNA_MODE_STATIC), 0);
  EXPECT_EQ(checked(MNBARDYNA_MODE_DYNAMIC), 1);
  EXPECT_EQ(checked(16), 0);
  EXPECT_EQ(checked(17), 0);
  EXPECT_EQ(checked(18), 1);

  EXPECT_EQ(text(panels.INST_SETUP, INST_SETUP_TESTTIME), "01:02:05");
  EXPECT_EQ(label(panels.INST_SETUP, INST_SETUP_BEARING), "30.0");
  EXPECT_EQ(label(panels.TEST, TEST_DISTANCE), "500");
  EXPECT_EQ(label(panels.TEST, TEST_SPEED), "50.0");
  EXPECT_EQ(label(panels.DELAY, DELAY_TIME), "5");
  EXPECT_EQ(attribute(panels.DELAY, DELAY_DELAYSPEED, ui::CtrlAttr::Visible), 0);
  EXPECT_EQ(attribute(panels.TEST, TEST_ACCEL, ui::CtrlAttr::Visible), 0);
  EXPECT_EQ(attribute(panels.TEST, TEST_SPEED, ui::CtrlAttr::Visible), 1);
  EXPECT_EQ(number(panels.STARTTIME, STARTTIME_MM), 0);
  EXPECT_EQ(attribute(panels.STARTTIME, STARTTIME_MM, ui::CtrlAttr::Dimmed), 0);  // "USER" clock

  // The test set chosen in the file.
  int index = -1;
  ui::get_ctrl_index(panels.INST_SETUP, INST_SETUP_ATC, index);
  // Brask is index 0 of the ATC ring; the ramp test set Calder is index 1.
  EXPECT_EQ(index, 0);
  EXPECT_EQ(ring_items(panels.INST_SETUP, INST_SETUP_RFPORT_ATC),
            (std::vector<std::pair<std::string, int>>{{"Direct", 0}, {"Antenna", 1}}));
  EXPECT_EQ(number(panels.INST_SETUP, INST_SETUP_RFPORT_ATC), 1);
  EXPECT_EQ(number(panels.INST_SETUP, INST_SETUP_BAUDRATE), 19200);
  EXPECT_EQ(attribute(panels.INST_SETUP, INST_SETUP_CABLELOSS_BRASK, ui::CtrlAttr::Visible), 1);
  EXPECT_EQ(attribute(panels.INST_SETUP, INST_SETUP_DECORATION_9, ui::CtrlAttr::Height), 118);

  // Latency graph ranges from the panel file.
  EXPECT_EQ(text(panels.INSTTIME, INSTTIME_INSTMAX), "2.000");
  EXPECT_EQ(text(panels.INSTTIME, INSTTIME_AVGMIN), "0.000");
  EXPECT_EQ(text(panels.DISTANCE, DISTANCE_POSMAX), "500");
  EXPECT_EQ(text(panels.DISTANCE, DISTANCE_VELMAX), "600");
  EXPECT_EQ(text(panels.PLOT2, PLOT2_DISTYMIN), "-500");

  EXPECT_EQ(text(panels.REP_PG3, REP_PG3_TEXTMSG_2), "Page 3 of 4");
  EXPECT_EQ(text(panels.DYNA_MAIN, DYNA_MAIN_ADSBFILE), "None");
  EXPECT_EQ(number(panels.LATENCY, LATENCY_FILTEREN), 1);
  EXPECT_EQ(number(panels.INST_SETUP, INST_SETUP_AUTO_SCROLL), 1);
  EXPECT_EQ(number(panels.INST_SETUP, INST_SETUP_DYNAAUTOCONFIG), 1);
  EXPECT_EQ(label(panels.INST_SETUP, INST_SETUP_LED), "Test Stopped");
  EXPECT_EQ(text(panels.REP_PG2, REP_PG2_ATCSN), "B-9");
  EXPECT_EQ(text(panels.AC_SUMMARY, AC_SUMMARY_TEXTMSG_13), "Brask Serial Number:");
  EXPECT_EQ(label(panels.AC_SUMMARY, AC_SUMMARY_FLTID), "ABC123");
  EXPECT_EQ(attribute(panels.AC_SUMMARY, AC_SUMMARY_FLTID, ui::CtrlAttr::Visible), 1);
  EXPECT_EQ(reference_call.calls, 1);
}

// With Calder the RF port ring has three items and takes Port=2; the Brask cable-loss controls are
// hidden and the decoration shrinks to 80.
TEST_F(StartUp, DynamicWindowWithTheRampTestSet) {
  write_file("varnel.cfg", "[APP MODE]\r\nApp Mode=1\r\n[Calder]\r\nCalder Port=2\r\n");
  app_settings.app_mode = 1;
  ASSERT_EQ(build_dynamic_window(1, nullptr), 1);
  EXPECT_STREQ(app_settings.atc_generator, "Calder");
  int index = -1;
  ui::get_ctrl_index(panels.INST_SETUP, INST_SETUP_ATC, index);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(ring_items(panels.INST_SETUP, INST_SETUP_RFPORT_ATC).size(), 3u);
  EXPECT_EQ(number(panels.INST_SETUP, INST_SETUP_RFPORT_ATC), 2);
  EXPECT_EQ(attribute(panels.INST_SETUP, INST_SETUP_CABLELOSS_BRASK, ui::CtrlAttr::Visible), 0);
  EXPECT_EQ(attribute(panels.INST_SETUP, INST_SETUP_DECORATION_9, ui::CtrlAttr::Height), 80);
}

// In the dynamic build "/d" turns diagnostics on from 0 and "/D" turns them off from 1, and no
// argument leaves the earlier value. The static build leaves the 1 alone.
TEST_F(StartUp, DiagnosticsFollowTheFirstArgumentOnlyInTheDynamicMode) {
  char arg0[] = "varnel", small[] = "/d", capital[] = "/D";
  const struct {
    int argc;
    char* arg;
    int before, after;
  } cases[] = {{2, small, 0, 1}, {2, capital, 1, 0}, {1, nullptr, 1, 1}, {1, nullptr, 0, 0}};
  write_file("varnel.cfg", "[APP MODE]\r\nApp Mode=1\r\n");
  app_settings.app_mode = 1;
  for (const auto& c : cases) {
    ui::reset();
    comm_debug_enabled = c.before;
    char* argv[] = {arg0, c.arg, nullptr};
    ASSERT_EQ(build_dynamic_window(c.argc, argv), 1);
    EXPECT_EQ(comm_debug_enabled, c.after) << (c.arg ? c.arg : "(none)");
  }
  ui::reset();
  app_settings.app_mode = 0;
  write_file("varnel.cfg", "");
  comm_debug_enabled = 1;
  ASSERT_EQ(build_static_window(), 1);
  EXPECT_EQ(comm_debug_enabled, 1);
}

// ---- Mode switch ------------------------------------------------------------------------------

// The mode change of the menu, as the shell's callbacks do it.
void switch_mode(int, int item, void*, int) {
  // Either menu's dynamic item means mode 1; any other item means mode 0.
  const int next = item == MENUBAR_MODE_DYNAMIC || item == MNBARDYNA_MODE_DYNAMIC ? 1 : 0;
  if (next == app_settings.app_mode) return;
  // A real change raises both flags and quits the UI, so the current pass ends and the loop can
  // build the other window. The switch test expects both flags back at 0 in the new window.
  mode_switch_flag = 1;
  app_settings.app_mode = next;
  abort_flag = 1;
  ui::quit_user_interface();
}

// Settings before a switch, some out of range (Month 13, Year 1899, Minute 60, Altitude -1001,
// lower-case clock and SBAS), so the written file shows them repaired.
constexpr char kBeforeSwitch[] =
    "[APP MODE]\r\nApp Mode=0\r\n"
    "[Calder]\r\nCalder Comm Port=3\r\nCalder Baud Rate=9600\r\nCalder Data Bits=7\r\nCalder Parity=ODD\r\n"
    "Calder Stop Bits=2\r\nCalder Port=1\r\nCalder SN=C-1\r\nCalder Exp=01-01-2027\r\n"
    "[Brask]\r\nBrask Comm Port=4\r\nBrask Baud Rate=19200\r\nBrask Data Bits=8\r\nBrask Parity=NONE\r\n"
    "Brask Stop Bits=1\r\nBrask Port=1\r\nBrask SN=B-2\r\nBrask Exp=02-02-2027\r\n"
    "Brask Top Direct Cable Loss=-1.5\r\nBrask Bottom Direct Cable Loss=-1.25\r\n"
    "Brask Top Antenna Cable Loss=-2\r\nBrask Bottom Antenna Cable Loss=-3\r\n"
    "[Pellam]\r\nPellam Comm Port=5\r\nPellam Baud Rate=9600\r\nPellam Data Bits=7\r\nPellam Parity=EVEN\r\n"
    "Pellam Stop Bits=2\r\nPellam IP Address=10.0.0.2\r\nPellam SBAS=off\r\nPellam SN=P-3\r\n"
    "Pellam Exp=03-03-2027\r\nPellam Port=0\r\nPellam RF Level=-120\r\nPellam Delay Time=5\r\n"
    "Pellam Test Distance=100\r\nPellam Test Speed=250.0\r\nPellam Bearing=90.0\r\nPellam Clock=user\r\n"
    "Pellam Month=13\r\nPellam Day=31\r\nPellam Year=1899\r\nPellam Hour=23\r\nPellam Minute=60\r\n"
    "Pellam Second=0\r\nPellam Position Source=0\r\n"
    "[Report Format]\r\nReport Format=0\r\n"
    "[Aircraft Summary]\r\nOperator=Acme Air\r\nType=Jet\r\nMilitary=0\r\nFlight ID=ABC123\r\nTail Number=N1\r\n"
    "[Filter Enable]\r\nFilter Enable=1\r\n"
    "[Setting]\r\nStatic Auto Config=1\r\nDynamic Auto Config=0\r\nPosition Format=1\r\nAuto Scroll=1\r\n"
    "Dynamic Intervention=1\r\n"
    "[Position Reference]\r\nLongitude Reference=-122.5\r\nLatitude Reference=47.25\r\n"
    "Altitude Reference=-1001\r\n";

// The scripted order: wait for the static window, set a loaded file path, choose Dynamic, wait for
// the dynamic window, read the written file and check the cleared state, then quit. run_mode_loop
// must return 0 after that quit.
TEST_F(StartUp, ModeSwitchWritesTheFileAndBuildsTheOtherWindow) {
  write_file("varnel.cfg", kBeforeSwitch);
  ui::register_callback("change_mode", &switch_mode);
  ui::script::Operator op;
  std::string written;
  op.wait_for(ui::script::panel(kVarnelUir, ADSB))
      .call([] { copy_text(adsb_file_path, "/tmp/loaded.ads"); })
      .choose_menu_item(ui::script::panel(kVarnelUir, ADSB), MENUBAR_MODE_DYNAMIC)
      .wait_for(ui::script::panel(kDynamicMainUir, DYNA_MAIN))
      .call([&] {
        written = read_file("varnel.cfg");
        // The path set before the switch must not carry into the new window.
        EXPECT_EQ(text(panels.DYNA_MAIN, DYNA_MAIN_ADSBFILE), "None");  // every pass starts with no file
        EXPECT_EQ(mode_switch_flag, 0);
        EXPECT_EQ(abort_flag, 0);
        EXPECT_EQ(panels.ADSB, 0);
        ui::quit_user_interface();
      });
  const auto result = op.run([] {
    char arg0[] = "varnel";
    char* argv[] = {arg0, nullptr};
    EXPECT_EQ(run_mode_loop(1, argv), 0);
  });
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_TRUE(op.done());
  // Written from the static panels while the switch to the dynamic mode is under way.
  const std::string expected = expected_config_sections({
      {"App Mode", "1"},
      {"Calder Comm Port", "3"}, {"Calder Baud Rate", "9600"}, {"Calder Data Bits", "8"}, {"Calder Parity", "NONE"},
      {"Calder Stop Bits", "1"}, {"Calder Port", "1"}, {"Calder SN", "C-1"}, {"Calder Exp", "01-01-2027"},
      {"Brask Comm Port", "4"}, {"Brask Baud Rate", "19200"}, {"Brask Data Bits", "8"}, {"Brask Parity", "NONE"},
      {"Brask Stop Bits", "1"}, {"Brask Port", "1"}, {"Brask SN", "B-2"}, {"Brask Exp", "02-02-2027"},
      {"Brask Top Direct Cable Loss", "-1.50"}, {"Brask Bottom Direct Cable Loss", "-1.25"},
      {"Brask Top Antenna Cable Loss", "-2.00"}, {"Brask Bottom Antenna Cable Loss", "-3.00"},
      {"Pellam Comm Port", "5"}, {"Pellam Baud Rate", "4800"}, {"Pellam Data Bits", "8"}, {"Pellam Parity", "NONE"},
      {"Pellam Stop Bits", "1"}, {"Pellam IP Address", "10.0.0.2"}, {"Pellam SBAS", "AUTO"}, {"Pellam SN", "P-3"},
      {"Pellam Exp", "03-03-2027"}, {"Pellam Port", "0"}, {"Pellam RF Level", "-120"}, {"Pellam Delay Time", "5"},
      {"Pellam Test Distance", "100"}, {"Pellam Test Speed", "250.0"}, {"Pellam Bearing", "90.0"},
      {"Pellam Clock", "INTERNAL"}, {"Pellam Month", "1"}, {"Pellam Day", "31"}, {"Pellam Year", "2000"},
      {"Pellam Hour", "23"}, {"Pellam Minute", "0"}, {"Pellam Second", "0"}, {"Pellam Position Source", "0"},
      {"Report Format", "1"},
      {"Operator", "Acme Air"}, {"Type", "Jet"}, {"Military", "0"}, {"Flight ID", "ABC123"}, {"Tail Number", "N1"},
      {"ATC Generator", "Calder"},
      {"Filter Enable", "1"},
      {"Static Auto Config", "1"}, {"Dynamic Auto Config", "0"}, {"Position Format", "1"}, {"Auto Scroll", "1"},
      {"Dynamic Intervention", "1"},
      {"Longitude Reference", "-122.5000000000"}, {"Latitude Reference", "47.2500000000"},
      {"Altitude Reference", "5000"}});
  // The framed file must hold exactly these sections, repaired and taken from the static panels.
  EXPECT_EQ(check_frame_and_take_sections(written, "07-04-2026"), expected);
  EXPECT_EQ(panels.DYNA_MAIN, 0);  // discarded after the quit
}

// A varnel.cfg that exists but cannot be read is reported once, naming the file and the
// reason (its kind as the saves word it, or its size), and is never written over, through a
// mode switch and a second pass; a missing one is a first start and gets written.
TEST_F(StartUp, AnUnreadableSettingsFileIsReportedAndKept) {
  // The length is given explicitly because the text holds NUL bytes, which would otherwise end the
  // string early.
  const std::string garbage("\x7F" "ELF\x02\x01\x01\0\0\0binary, not settings\r\n", 31);
  // 200 MB of holes with settings at the end: not read, however long it would take.
  constexpr std::uintmax_t kSparse = 200u << 20;
  const std::string settings_line = "[APP MODE]\r\nApp Mode=1\r\n";
  const struct {
    const char* name;
    std::function<void()> make;
    const char* reason;  // empty: no popup, the file is written
    std::function<void()> check;
  } cases[] = {
      {"folder", [] { std::filesystem::create_directory("varnel.cfg"); }, "It is a folder.",
       [] { EXPECT_TRUE(std::filesystem::is_directory("varnel.cfg")); }},
      {"FIFO", [] { ASSERT_TRUE(varnel::testing::make_fifo("varnel.cfg")); }, "It is not a regular file.",
       [] { EXPECT_TRUE(std::filesystem::is_fifo("varnel.cfg")); }},
      {"device behind a link", [] { std::filesystem::create_symlink("/dev/null", "varnel.cfg"); },
       "It is not a regular file.", [] { EXPECT_TRUE(std::filesystem::is_symlink("varnel.cfg")); }},
      {"200 MB sparse file",
       [&] {
         // Resizing an empty file makes the holes, and opening in "ab" mode puts the settings
         // after them.
         write_file("varnel.cfg", "");
         std::filesystem::resize_file("varnel.cfg", kSparse);
         std::FILE* f = std::fopen("varnel.cfg", "ab");
         std::fputs(settings_line.c_str(), f);
         std::fclose(f);
       },
       "It is larger than 1 MB.",
       [&] { EXPECT_EQ(std::filesystem::file_size("varnel.cfg"), kSparse + settings_line.size()); }},
      {"missing", [] {}, "", [] { EXPECT_NE(read_file("varnel.cfg").find("App Mode=1\r\n"), std::string::npos); }},
      {"not a settings file", [&] { write_file("varnel.cfg", garbage); }, "It holds no settings.",
       [&] { EXPECT_EQ(read_file("varnel.cfg"), garbage); }},
  };
  ui::register_callback("change_mode", &switch_mode);
  for (const auto& c : cases) {
    std::filesystem::remove_all("varnel.cfg");
    // A first start for each case, so an earlier case's findings are not carried over.
    read_config_at_pass_start();  // a first start: what an earlier case found is forgotten
    c.make();
    // An empty reason marks the missing-file case, which gets no popup and is written.
    const bool unreadable = *c.reason != '\0';
    ui::script::Operator op;
    if (unreadable) op.answer_popup(1);
    op.wait_for(ui::script::panel(kVarnelUir, ADSB))
        .choose_menu_item(ui::script::panel(kVarnelUir, ADSB), MENUBAR_MODE_DYNAMIC)
        .wait_for(ui::script::panel(kDynamicMainUir, DYNA_MAIN))
        .call([] { ui::quit_user_interface(); });
    const auto result = op.run([] {
      char arg0[] = "varnel";
      char* argv[] = {arg0, nullptr};
      EXPECT_EQ(run_mode_loop(1, argv), 0);
    });
    ASSERT_TRUE(result.ok) << c.name << ": " << result.message;
    // The file is protected exactly when it was unreadable.
    EXPECT_EQ(config_file_protected(), unreadable) << c.name;
    EXPECT_EQ(app_settings.app_mode, 1) << c.name << ": the switch, not the file, set the mode";
    if (unreadable) {
      // The file is reported once even though the loop makes two passes.
      ASSERT_EQ(op.popups_seen().size(), 1u) << c.name;  // told once, not again on the second pass
      // The popup names the full path followed by "!".
      EXPECT_THAT(op.popups_seen()[0], ::testing::HasSubstr((dir_ / "varnel.cfg!").string()));
      EXPECT_THAT(op.popups_seen()[0], ::testing::HasSubstr(c.reason));
    } else {
      EXPECT_TRUE(op.popups_seen().empty()) << c.name;
    }
    c.check();
    // The next case starts in static mode again.
    app_settings.app_mode = 0;
  }
}

// A program folder that cannot be written: varnel.cfg stays as it was, yet the switch still
// reaches the other mode with the settings of the panels being left.
TEST_F(StartUp, ReadOnlyConfigurationIsNeverWrittenButCarriesTheModeSwitch) {
  write_file("varnel.cfg", kBeforeSwitch);
  // Read-only mode moves config_file_path to a copy away from varnel.cfg.
  ASSERT_TRUE(keep_config_read_only());
  ASSERT_NE(config_file_path(), kConfigFileName);
  // The copy lies in a folder of this user's alone, never under a name in a shared folder.
  struct stat st {};
  ASSERT_EQ(::lstat(std::string(folder_part(config_file_path())).c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_uid, ::geteuid());
  // The mask keeps the permission and special bits; the folder must be exactly 0700.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(read_file(config_file_path()), kBeforeSwitch);
  ui::register_callback("change_mode", &switch_mode);
  ui::script::Operator op;
  op.wait_for(ui::script::panel(kVarnelUir, ADSB))
      .choose_menu_item(ui::script::panel(kVarnelUir, ADSB), MENUBAR_MODE_DYNAMIC)
      .wait_for(ui::script::panel(kDynamicMainUir, DYNA_MAIN))
      .call([&] {
        EXPECT_EQ(app_settings.app_mode, 1);
        EXPECT_STREQ(instrument_identity.pellam_sn, "P-3");
        ui::quit_user_interface();
      });
  const auto result = op.run([] {
    char arg0[] = "varnel";
    char* argv[] = {arg0, nullptr};
    EXPECT_EQ(run_mode_loop(1, argv), 0);
  });
  // The copy's path is taken before end_config_read_only, so its removal can be checked
  // afterwards.
  const std::string copy = config_file_path();
  end_config_read_only();
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_TRUE(op.done());
  EXPECT_EQ(read_file("varnel.cfg"), kBeforeSwitch);
  EXPECT_FALSE(std::filesystem::exists(copy)) << "the private copy is removed";
  // The fixture directory must hold only varnel.cfg.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1) << "nothing else written";
}

}  // namespace
}  // namespace varnel
