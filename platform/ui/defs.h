// Panel files as compiled tables. A panel file is a set of panel and menu-bar definitions
// registered under its file name ("varnel.uir"); load_panel() and load_menu_bar() build live
// objects from them. Each definition names its constant once through UI_ID, so the enum a
// file's header declares is the only copy of the numbers: the tables use the enumerators,
// and the constant's text (for messages and scripts) comes from the same token.
//
// Fields follow the declaration order below (C++20 designated initialisers must keep it):
//   ControlDef c{UI_ID(ADSB_TEXTMSG), .kind = ControlKind::TextMessage, .label = "...",
//                .top = 10, .left = 20, .height = 16, .width = 300};
#pragma once

#include <span>

namespace varnel::ui {

// Gives .id and .constant from one enumerator.
#define UI_ID(constant_) .id = (constant_), .constant = #constant_

// Colours are 0xRRGGBB.
inline constexpr int kBlack = 0x000000;
inline constexpr int kWhite = 0xFFFFFF;
inline constexpr int kRed = 0xFF0000;
inline constexpr int kGreen = 0x00FF00;
inline constexpr int kDarkGreen = 0x008000;
inline constexpr int kBlue = 0x0000FF;
inline constexpr int kGray = 0xC0C0C0;
inline constexpr int kLightGray = 0xF0F0F0;
inline constexpr int kPanelGray = 0xE0E0E0;
inline constexpr int kTransparent = -1;  // "not set": the view's default colour

// Key codes: printable characters are their Windows-1252 byte; these are the others.
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyTab = 9;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeyDelete = 127;
inline constexpr int kKeyUp = 0x101;
inline constexpr int kKeyDown = 0x102;
inline constexpr int kKeyLeft = 0x103;
inline constexpr int kKeyRight = 0x104;
inline constexpr int kKeyShiftTab = 0x105;

enum class ControlKind {
  Numeric,        // integer or real value with range and precision
  String,         // one-line text entry
  TextMessage,    // label only; its value is its text
  TextBox,        // multi-line text
  Hyperlink,      // text with a link address
  CommandButton,  // commits when pressed; no value, its label is read and written
  ToggleButton,   // 0/1
  CheckBox,       // 0/1
  Led,            // 0/1 with an on-colour
  Ring,           // one of a list of items (label + value)
  Table,
  Graph,
  Decoration,     // frame
  Canvas,         // host of a tab control
  Picture,
  TabControl,     // a canvas after tab_convert_canvas (not declared in files)
  ProgressBar,    // used by the progress dialog (not declared in files)
};

// Type of a control's value (numeric, ring items, table cells).
enum class DataType { Int, Double, String };

enum class AxisScaling { Manual, Autoscale };

// Kind and mode of a table cell.
enum class CellKind { Text, Ring };
enum class CellMode {
  Indicator,  // display only: a click is reported, nothing can be edited
  Hot,        // operator can commit the cell (click, Enter); ring cells can be chosen
};

struct ListItemDef {
  const char* label = "";
  double number = 0.0;         // value of Int/Double rings
  const char* text = nullptr;  // value of String rings
};

struct ColumnDef {
  const char* heading = "";  // shown above the column when the table shows headings
  int width = 80;
  CellMode mode = CellMode::Indicator;  // of the column's text cells
  int text_color = kBlack;
  int back_color = kWhite;
};

// A listed cell is specified whole (it does not inherit the column's mode or colours).
struct CellDef {
  int column = 1;  // 1-based
  int row = 1;     // 1-based
  const char* text = "";  // ring cells: the label of the selected item ("" = first item)
  CellKind kind = CellKind::Text;
  CellMode mode = CellMode::Indicator;
  std::span<const ListItemDef> items = {};  // ring cells: their own list (labels are the values)
  int text_color = kBlack;
  int back_color = kWhite;
};

struct TableDef {
  int rows = 0;
  int columns = 0;
  std::span<const ColumnDef> column_defs = {};
  std::span<const CellDef> cells = {};
  bool show_column_headings = true;
  int row_height = 18;
  int heading_height = 0;  // 0: as high as a row; higher headings wrap their words
};

struct AxisDef {
  const char* name = "";
  AxisScaling scaling = AxisScaling::Autoscale;
  double min = 0.0;
  double max = 10.0;
};

struct GraphDef {
  AxisDef x{};
  AxisDef left_y{};
  AxisDef right_y{};
  bool right_y_visible = false;
};

struct ControlDef {
  int id = 0;
  const char* constant = "";
  ControlKind kind = ControlKind::TextMessage;
  const char* label = "";
  int top = 0;
  int left = 0;
  int height = 20;
  int width = 80;
  const char* callback = nullptr;  // name registered with register_callback()
  // Value.
  DataType data_type = DataType::Int;
  double value = 0.0;         // initial numeric / toggle / LED value, or ring index
  const char* text = nullptr; // initial text of strings, text boxes, text messages (else label)
  double min = -1e300;        // numeric range
  double max = 1e300;
  int precision = 0;          // numeric decimals
  int max_length = 0;         // string entry length, 0 = no limit of its own
  bool indicator = false;     // display only: the operator cannot change it
  bool wrap_lines = true;     // text box: a line longer than the box breaks (else it scrolls)
  // Looks.
  bool visible = true;
  bool dimmed = false;
  int text_color = kBlack;
  int back_color = kTransparent;
  int on_color = kRed;        // LED
  const char* font = nullptr; // meta font name or face; nullptr = view default
  int point_size = 0;         // 0 = view default
  bool bold = false;
  int shortcut_key = 0;       // key code (kKeyEnter, kKeyEscape, ...) that commits a button
  const char* url = nullptr;  // hyperlink
  const char* image = nullptr;// picture: image file
  // Kind-specific content.
  std::span<const ListItemDef> items = {};  // ring
  const TableDef* table = nullptr;
  const GraphDef* graph = nullptr;
};

struct PanelDef {
  int id = 0;  // resource ID within the file
  const char* constant = "";
  const char* title = "";
  int top = 40;
  int left = 40;
  int height = 300;  // client area, pixels
  int width = 400;
  const char* callback = nullptr;
  std::span<const ControlDef> controls = {};
  int back_color = kPanelGray;
  // A child panel the operator may close: its title strip shows a close box, which sends
  // the panel callback the close event as a window's does.
  bool close_box = false;
  // A window the program waits on (an entry keypad, an operator question): the window
  // system is told it is modal, and it keeps the keyboard from the window it stands in front
  // of. What the operator may still click behind it stays the model's to judge (dimming), so
  // an Abort button left usable there still works.
  bool modal = false;
};

// One entry of a menu bar, in display order. level 0 is a menu on the bar, 1 an item of a
// menu, 2 an item of a submenu, and so on. An entry followed by deeper entries opens a
// submenu. IDs count from 2 through the entries in display order, and an entry that opens
// a submenu is followed by the submenu's own ID; loading checks the table against that.
struct MenuItemDef {
  int id = 0;
  const char* constant = "";
  const char* label = "";
  int level = 0;
  const char* callback = nullptr;
  bool checked = false;
  bool dimmed = false;
};

struct MenuBarDef {
  int id = 0;
  const char* constant = "";
  std::span<const MenuItemDef> items = {};
  const char* font = nullptr;
};

struct PanelFile {
  const char* name = "";  // "varnel.uir"; matched case-insensitively, folders ignored
  std::span<const PanelDef> panels = {};
  std::span<const MenuBarDef> menu_bars = {};
};

}  // namespace varnel::ui
