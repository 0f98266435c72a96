// Shorthands for the panel-file tables (private to app/ui). Each names its constant once;
// the rest of the initialiser follows ControlDef's field order after .kind.
#pragma once

#include "platform/ui/defs.h"

// A control of a kind: CTRL(ADSB_TEXTMSG, TextMessage, AT(700, 10, 18, 600), .text = "").
#define CTRL(constant_, kind_, ...) \
  ::varnel::ui::ControlDef { UI_ID(constant_), .kind = ::varnel::ui::ControlKind::kind_, __VA_ARGS__ }
// Position and size: top, left, height, width.
#define AT(t, l, h, w) .top = (t), .left = (l), .height = (h), .width = (w)

// Common control shapes.
#define BUTTON(constant_, label_, t, l, h, w, cb) CTRL(constant_, CommandButton, .label = label_, AT(t, l, h, w), .callback = cb)
#define CAPTION(constant_, text_, t, l, w) CTRL(constant_, TextMessage, .label = "", AT(t, l, 18, w), .text = text_)
#define DISPLAY(constant_, text_, t, l, w) \
  CTRL(constant_, TextMessage, .label = "", AT(t, l, 18, w), .text = text_, .back_color = ::varnel::ui::kWhite)
#define ENTRY(constant_, t, l, w, len) \
  CTRL(constant_, String, .label = "", AT(t, l, 20, w), .data_type = ::varnel::ui::DataType::String, .text = "", .max_length = len)
#define CHECK(constant_, label_, t, l, w, cb) CTRL(constant_, CheckBox, .label = label_, AT(t, l, 20, w), .callback = cb)

// The main windows (1000 x 696, which with their title and menu bars fit a screen 768
// pixels high): the tab control's canvas below the file names, the diagnostic line below
// it, and the pages, which fill the canvas under its row of tabs (24 pixels).
namespace varnel::layout {
inline constexpr int kMainWindowHeight = 696;
inline constexpr int kMainCanvasTop = 58;
inline constexpr int kMainCanvasHeight = 618;
inline constexpr int kMainPageHeight = kMainCanvasHeight - 24;
inline constexpr int kDiagnosticLineTop = kMainCanvasTop + kMainCanvasHeight + 2;
}  // namespace varnel::layout

// One menu item: its constant, label, nesting level (0 = a menu of the bar) and callback.
#define MENU(constant_, label_, level_, cb) \
  ::varnel::ui::MenuItemDef { UI_ID(constant_), .label = label_, .level = level_, .callback = cb }

// Items of a ring: label and int value.
#define ITEM(label_, value_) ::varnel::ui::ListItemDef { .label = label_, .number = (value_) }
#define TEXT_ITEM(label_, value_) ::varnel::ui::ListItemDef { .label = label_, .number = 0.0, .text = value_ }
