// Small helpers of the instruments' pages: a control's whole-number value, the lamps (a
// colour and the label beside it) and the diagnostic line of the static tests' window.
#pragma once

#include <string_view>

#include "app/core/panels.h"
#include "platform/ui/ui.h"

namespace varnel {

// The lamps show ui::kGreen, kLampYellow or ui::kRed.
inline constexpr int kLampYellow = 0xFFFF00;

inline int int_value_of(int panel, int control) {
  int v = 0;
  ui::get_value(panel, control, v);
  return v;
}

inline void set_lamp(int panel, int control, int colour, const char* label) {
  ui::set_attribute(panel, control, ui::CtrlAttr::OnColor, colour);
  ui::set_attribute(panel, control, ui::CtrlAttr::LabelText, label);
}

inline void show_static_diagnostic(std::string_view text) { ui::set_value(panels.ADSB, ADSB_TEXTMSG, text); }

}  // namespace varnel
