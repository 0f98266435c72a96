// A static query of the simulated ramp as the technician runs it: ADS-B Query or UAT Query
// on the Calder page, OK on "Set the UUT to Airborne." and on "Set the UUT to Ground.", and
// the capture to its antenna line.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/core/panels.h"
#include "app/instruments/static/static_sequence.h"
#include "app/ui/instrument_uir.h"
#include "platform/ui/script/operator.h"
#include "platform/ui/ui.h"

namespace varnel {

inline void run_sim_static_query(int control) {
  ui::script::Operator op;
  op.set_idle_limit(1e12);  // the program waits minutes on its clock before each popup
  const auto intervention = ui::script::panel(kInstrumentUir, INTERVENT);
  // Each popup once: the second press waits until the first popup has gone.
  const auto gone = [] {
    for (int visible = 1; visible;) {
      ui::process_system_events();
      ui::get_panel_attribute(panels.INTERVENT, ui::PanelAttr::Visible, visible);
    }
  };
  op.press(intervention, INTERVENT_OK).call(gone).press(intervention, INTERVENT_OK);
  const auto r = op.run([control] {
    if (control == CALDER_ADSB_QUERY)
      adsb_data_query(panels.CALDER, control, ui::kEventCommit, nullptr, 0, 0);
    else
      uat_data_query(panels.CALDER, control, ui::kEventCommit, nullptr, 0, 0);
  });
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_TRUE(op.done());
  std::string capture;
  ui::get_value(panels.CALDER, CALDER_TEXTBOX, capture);
  EXPECT_NE(capture.find("[ANTENNA]"), std::string::npos) << capture;
}

}  // namespace varnel
