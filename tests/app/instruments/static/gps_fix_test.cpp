// The GPS-fix wait on the simulated Calder: ratings, the 10-s good run, notices, Skip.
#include <string>

#include "app/instruments/static/calder_prepare.h"
#include "app/instruments/static/gps_fix.h"
#include "tests/app/instruments/static/static_bench.h"

namespace varnel {
namespace {

class GpsFix : public StaticBench {
 protected:
  void SetUp() override {
    StaticBench::SetUp();
    // Calder is initialised before the popup loads. The wait ends through the popup's
    // STATICINIT_ABORT button, which the tests press or check.
    calder_link = {kCom, 9600, 8, 0, 1, 0};
    ASSERT_EQ(AtcCalder_init(1, "Calder", "", "", "RS232", "7", ""), 0);
    panels.initializing_popup = ui::load_panel(panels.CALDER, kInstrumentUir, STATICINIT);
    ui::display_panel(panels.initializing_popup);
    abort_flag = 0;
  }
  // Runs the wait until it ends by itself.
  ui::script::RunResult run(StaticLink link) {
    ui::script::Operator op;
    // Start and end are read from the bench clock, so durations are in its seconds.
    start_ = clock_.seconds();
    const auto r = op.run([&] { wait_for_gps_fix(link); });
    end_ = clock_.seconds();
    return r;
  }
  void pass_until(double t) {
    while (clock_.seconds() < t) clock_.advance(0.5);
  }
  int lamp_colour() const { return attribute(panels.CALDER, CALDER_GPSFIX, ui::CtrlAttr::OnColor); }
  double start_ = 0, end_ = 0;
};

TEST_F(GpsFix, AGoodRunLongerThanTenSecondsIsAccepted) {
  // NIC 8 reports must take more than 10 s and less than 12 s, then turn the lamp green and set
  // the simulator's HIST setting to STAR.
  feed_nics(11, {{8, 1}});
  const auto r = run(StaticLink::k1090);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_GT(end_ - start_, 10.0);
  EXPECT_LT(end_ - start_, 12.0);
  EXPECT_EQ(lamp_colour(), 0x00FF00);
  EXPECT_EQ(label(panels.CALDER, CALDER_GPSFIX), "GPS Position Fix");
  EXPECT_EQ(label(panels.initializing_popup, STATICINIT_ABORT), "Abort");
  EXPECT_EQ(sim_.setting(":I:VARNL:HIST"), "STAR");
}

TEST_F(GpsFix, AWeakOrUnknownReportRestartsTheCount) {
  // NIC 6 and 0xFF each interrupt about 3 s of good reports. The interruption must come more than
  // 2 s in, and the wait must end more than 10 s after it.
  for (int interruption : {6, 0xFF}) {
    SCOPED_TRACE(interruption);
    weak_seen_at = -1;
    std::vector<std::string> s(30, squitter(11, 8));  // about 3 s of good reports
    s.push_back(squitter(11, interruption));
    s.push_back(squitter(11, 8));
    feed(s);
    const auto r = run(StaticLink::k1090);
    ASSERT_TRUE(r.ok) << r.message;
    // The run that counts starts after the interruption: more than 10 s after it.
    ASSERT_GT(weak_seen_at, start_ + 2.0);
    EXPECT_GT(end_ - weak_seen_at, 10.0);
  }
}

TEST_F(GpsFix, NoticesOfTheAltitudeSourceAndOfAMissingFix) {
  struct Case {
    int tc, nic;
    const char* line;
    int colour;
  };
  // With type code 20, NIC 5 gives the poor-fix line and a yellow lamp, and NIC 9 gives the
  // altitude notice and a green lamp.
  const Case cases[] = {
      {20, 5,
       "Diagnostic Message:  Poor GPS Position fix.  Altitude source is GNSS.  Barometric altitude may not be present.",
       0xFFFF00},
      {20, 9, "Diagnostic Message:  Altitude source is GNSS.  Barometric altitude may not be present.", 0x00FF00},
      {11, 0xEE, "", 0xFF0000},  // no NIC: lamp and line left as they were
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nic);
    ui::set_value(panels.ADSB, ADSB_TEXTMSG, "");
    // The lamp is preset red so the case with no NIC can show it untouched.
    ui::set_attribute(panels.CALDER, CALDER_GPSFIX, ui::CtrlAttr::OnColor, 0xFF0000);
    feed_nics(c.tc, {{c.nic, 1}});
    ui::script::Operator op;
    // The wait runs for 3 clock seconds, with events pumped, before Abort is pressed.
    op.call([this] {
        const double until = clock_.seconds() + 3.0;
        while (clock_.seconds() < until) ui::wait_for_events();
      }).press(kInitPopup, STATICINIT_ABORT);
    const auto r = op.run([] { wait_for_gps_fix(StaticLink::k1090); });
    ASSERT_TRUE(r.ok) << r.message << " last status " << last_status;
    EXPECT_EQ(diagnostic(), c.line);
    EXPECT_EQ(lamp_colour(), c.colour);
    EXPECT_EQ(setup_cancel_flag, 0);  // Skip is consumed
  }
}

TEST_F(GpsFix, ThirtySecondsWithoutAReportTurnTheLampRed) {
  feed({});
  ui::set_value(panels.ADSB, ADSB_TEXTMSG,
                "Diagnostic Message:  Altitude source is GNSS.  Barometric altitude may not be present.");
  ui::script::Operator op;
  std::string at_29, at_31;
  // Each step lets the wait run a pass before the next one.
  op.call([&] { pass_until(start_ + 29.0); })
      .call([&] { at_29 = diagnostic(); })
      .call([&] { pass_until(start_ + 31.0); })
      .call([&] { at_31 = diagnostic(); })
      .press(kInitPopup, STATICINIT_ABORT);
  start_ = clock_.seconds();
  const auto r = op.run([] { wait_for_gps_fix(StaticLink::k1090); });
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(at_29, "Diagnostic Message:  Altitude source is GNSS.  Barometric altitude may not be present.");
  EXPECT_EQ(at_31,
            "Diagnostic Message:  No GPS Position fix.  Altitude source is GNSS.  Barometric altitude may not be "
            "present.");
  EXPECT_EQ(lamp_colour(), 0xFF0000);
  ui::set_value(panels.ADSB, ADSB_TEXTMSG, "");
  ui::script::Operator again;
  // The empty step gives the wait one more pass after the clock passes 31 s, before Abort. With
  // the line cleared first, only the missing-fix notice is written.
  again.call([&] { pass_until(clock_.seconds() + 31.0); }).call([] {}).press(kInitPopup, STATICINIT_ABORT);
  ASSERT_TRUE(again.run([] { wait_for_gps_fix(StaticLink::k1090); }).ok);
  EXPECT_EQ(diagnostic(), "Diagnostic Message:  No GPS Position fix.");
}

TEST_F(GpsFix, UatPayloadsRateTheNicOfTheirFirstReply) {
  // The first payload carries NIC 9. The wait must take more than 15 s and set UAT:ADSB:MON to
  // STAR.
  sim_.queue_payload(0, sim::CalderSim::payload_reply(true, 9, true));
  sim_.queue_payload(1, sim::CalderSim::payload_reply(true, 0, false));
  sim_.queue_payload(2, sim::CalderSim::payload_reply(true, 0, false));
  const auto r = run(StaticLink::kUat);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_GT(end_ - start_, 15.0);  // 5-s settling, then a good run of more than 10 s
  EXPECT_EQ(lamp_colour(), 0x00FF00);
  EXPECT_EQ(sim_.setting("UAT:ADSB:MON"), "STAR");
}

TEST(ReplyFields, FieldsAreTrimmedAndMissingOnesEmpty) {
  // Fields count from 1 and are comma-separated and trimmed. An empty field, field 0 or a field
  // past the last one each give an empty string.
  const char* reply = "PASS, 1 ,, last\n";
  EXPECT_STREQ(get_reply_field(reply, 1), "PASS");
  EXPECT_STREQ(get_reply_field(reply, 2), "1");
  EXPECT_STREQ(get_reply_field(reply, 3), "");
  EXPECT_STREQ(get_reply_field(reply, 4), "last");
  EXPECT_STREQ(get_reply_field(reply, 5), "");
  EXPECT_STREQ(get_reply_field(reply, 0), "");
}

}  // namespace
}  // namespace varnel
