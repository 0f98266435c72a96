// Inside the panel model: the live objects behind the handles. Only the toolkit's own
// sources include this.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/driver.h"

namespace varnel::ui::detail {

// A text box keeps at most this much text; the oldest lines go first.
inline constexpr std::size_t kTextBoxLimit = 4u << 20;

struct Table {
  int rows = 0;
  int columns = 0;
  std::vector<std::string> headings;
  std::vector<int> widths;
  std::vector<CellState> column_defaults;  // text cells as new rows get them
  std::vector<CellState> cells;            // row-major, rows * columns
  bool show_headings = true;
  int row_height = 18;
  int heading_height = 18;
  Cell active{1, 1};
  CellRange selection{1, 1, 0, 0};
  std::set<int> hidden_menu_items;

  CellState* at(Cell c) {
    if (c.row < 1 || c.row > rows || c.column < 1 || c.column > columns) return nullptr;
    return &cells[static_cast<std::size_t>(c.row - 1) * columns + (c.column - 1)];
  }
};

struct Graph {
  std::array<AxisState, 3> axes;  // X, LeftY, RightY
  bool right_visible = false;
  std::vector<PlotState> plots;
  std::vector<std::array<AxisState, 3>> zoom_stack;
};

struct Control {
  int id = 0;
  std::string constant;
  ControlKind kind = ControlKind::TextMessage;
  std::string label;  // also the text of text messages and hyperlinks
  int top = 0, left = 0, height = 0, width = 0;
  std::string callback_name;
  ControlCallback callback = nullptr;
  void* callback_data = nullptr;
  DataType type = DataType::Int;
  double number = 0.0;
  std::string text;
  // Text boxes: line ends in text, and what a view needs to follow it (driver.h).
  std::size_t line_ends = 0;
  std::uint64_t text_replaced = 0;
  std::uint64_t text_dropped = 0;
  double min = -1e300, max = 1e300;
  int precision = 0;
  int max_length = 0;
  bool indicator = false;
  bool wrap_lines = true;
  bool auto_scroll = true;
  bool visible = true;
  bool dimmed = false;
  int text_color = kBlack;
  int back_color = kTransparent;
  int on_color = kRed;
  std::string font;
  int point_size = 0;
  bool bold = false;
  int shortcut = 0;
  std::string url;
  std::string image;
  int text_style = 0;
  int setting1523 = 1;
  int setting1524 = 1;
  std::vector<ListItem> items;
  int ring_index = -1;
  std::unique_ptr<Table> table;
  std::unique_ptr<Graph> graph;
  int tab = 0;  // tab control made from this canvas
};

enum class PanelKind { Defined, Popup, Progress };

struct Panel {
  int handle = 0;
  PanelKind kind = PanelKind::Defined;
  const PanelDef* def = nullptr;
  std::string file;
  int resource = 0;
  std::string constant;
  int parent = 0;
  std::vector<int> children;
  std::string title;
  int top = 0, left = 0, height = 0, width = 0;
  std::string callback_name;
  PanelCallback callback = nullptr;
  void* callback_data = nullptr;
  bool visible = false;
  bool dimmed = false;
  bool discarding = false;
  int back_color = kPanelGray;
  int active_control = 0;
  int menu_bar = 0;
  int page_of = 0;  // tab control holding this panel as a page
  std::vector<Control> controls;
  std::vector<int> index_by_id;  // id -> index + 1, 0 when absent
  std::uint64_t activation = 0;
  int popup_result = 0;  // popups: button pressed; progress: Cancel pressed

  Control* find(int id) {
    if (id <= 0 || id >= static_cast<int>(index_by_id.size()) || index_by_id[id] == 0) return nullptr;
    return &controls[index_by_id[id] - 1];
  }
  void add(Control c);
};

struct MenuItem {
  int id = 0;
  std::string constant;
  std::string label;
  int level = 0;
  std::string callback_name;
  MenuCallback callback = nullptr;
  void* callback_data = nullptr;
  bool checked = false;
  bool dimmed = false;
  bool visible = true;
  bool has_submenu = false;
};

struct MenuBar {
  int handle = 0;
  int panel = 0;
  std::string constant;
  std::vector<MenuItem> items;
  MenuItem* find(int id) {
    for (auto& i : items)
      if (i.id == id) return &i;
    return nullptr;
  }
};

struct TabControl {
  int id = 0;
  int panel = 0;
  int control = 0;
  std::vector<TabPageState> pages;
  int active = 0;
  int setting3802 = 0;
  int setting3803 = 0;
  std::string font;
  int label_color = kBlack;
  int top = 0, left = 0, height = 0, width = 0;
};

struct Input {
  enum class Kind {
    Press, EnterInt, EnterDouble, EnterText, RingIndex, ClickCell, EnterCell, Key, Focus, Activate,
    Close, Menu, Tab, Zoom, Unzoom,
  };
  Kind kind = Kind::Press;
  int panel = 0;  // or menu bar, tab control
  int control = 0;
  int number = 0;
  double real = 0.0;
  std::string text;
  bool edited = false;  // a key with the text it makes of its field's
  Cell cell;
  double range[6] = {0, 0, 0, 0, 0, 0};  // zoom: x, left y, right y
};

struct Model {
  std::vector<const PanelFile*> files;
  std::unordered_map<std::string, ControlCallback> control_callbacks;
  std::unordered_map<std::string, PanelCallback> panel_callbacks;
  std::unordered_map<std::string, MenuCallback> menu_callbacks;
  std::map<int, std::unique_ptr<Panel>> panels;
  std::map<int, MenuBar> menu_bars;
  std::map<int, TabControl> tabs;
  std::map<int, int> plot_owner;  // plot handle -> panel
  std::map<std::string, FontSpec, std::less<>> fonts;
  std::map<int, int> system_attributes;
  int next_handle = 1;
  int screen_width = 1280;
  int screen_height = 1024;
  int cursor = kCursorNormal;
  int active_panel = 0;
  std::uint64_t activations = 0;
  std::deque<Input> inputs;
  std::deque<std::pair<int, int>> user_events;
  std::vector<int> modal_stack;
  bool quit = false;
  int quit_code = 0;
  int sleep_policy = 2;
  sys::SingleInstance* raise_source = nullptr;
  Driver* driver = nullptr;
};

// Every change of a text box's text goes through these: they keep its line count and its
// marks for views, and the size bound.
void box_assign(Control& c, std::string_view text);
void box_append(Control& c, std::string_view text);
void box_erase(Control& c, std::size_t from, std::size_t to);

Model& model();
void notify(Change what, int handle, int control = 0, int extra = 0);
Panel* find_panel(int handle);
// Panel and control together; status is kErrInvalidPanel / kErrInvalidControl on failure.
Control* find_control(int panel, int control, int& status);
int new_handle();
Panel& create_panel(int parent, PanelKind kind, std::string title, int height, int width);
Control control_from_def(const ControlDef& def);
double coerce(const Control& c, double v);
void set_active_panel_internal(int handle);
bool effectively_visible(const Panel& p);
std::string format_number(const Control& c);
// What a call of the event processing does when it finds nothing pending: return at once
// (work between its steps), wait the sleep policy's time (a loop of the program that waits),
// or wait at least 50 ms (the toolkit's own loops: the main loop, popups, a waiting
// get_user_event). The view wakes at once for input in either wait.
enum class Idle { Return, Wait, WaitLong };
int process_events(Idle idle);
// Shows page on its tab control (no event); previous gets the page shown before.
int switch_tab_page(int tab, int page, int& previous);
bool tab_page_dimmed(int tab, int page);
// A panel takes no input and is drawn dimmed when it is dimmed itself, or when it is a tab
// page whose tab is dimmed or whose tab control stands on such a panel: a dimmed page is
// dimmed whole, with the pages inside it. Any other child panel (a dialog, a popup shown
// over a page) has only its own Dimmed attribute.
bool shown_dimmed(const Panel& p);
// Tells the views that the pages below the panel (their dimming follows it) changed.
void notify_pages_below(int panel);
// Calls the panel's callback (events.cpp).
void deliver_panel_event(int panel, int event, int d1, int d2);

}  // namespace varnel::ui::detail
