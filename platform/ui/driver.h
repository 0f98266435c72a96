// What sits under the model: a view that draws it, or the scripted operator of the tests.
// Application code does not include this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ui.h"

namespace varnel::ui {

// What changed in the model (for views). handle is a panel, menu bar or tab control
// handle; control and extra narrow it down where it helps.
enum class Change {
  PanelCreated,    // handle
  PanelDiscarded,  // handle (children were reported before)
  Panel,           // handle: title, geometry, visibility, dimming, colour, active control
  Control,         // handle, control: attributes, value, items, text, kind
  Cell,            // handle, control, extra = (row << 16) | column
  Table,           // handle, control: rows/columns, headings, widths, several cells
  Graph,           // handle, control: plots, axes
  MenuBar,         // handle = menu bar (created, changed or discarded)
  Tab,             // handle = tab control
  Cursor,
  Raise,           // handle: bring this top-level panel to the front
};

// Pixels of the tab row above the pages of a tab control.
inline constexpr int kTabRowHeight = 24;

struct PrintDialogAnswer {
  bool ok = false;
  std::string printer;
  int copies = 1;
};

// A print job handed to the print service: the PDF document itself.
struct PrintJob {
  std::string printer;
  std::string pdf;
  std::string title;
  int copies = 1;
};

// A printer's paper and the margins along its edges that it cannot print in, in
// millimetres.
struct Paper {
  double width_mm = 0.0;
  double height_mm = 0.0;
  double left_mm = 0.0, right_mm = 0.0, top_mm = 0.0, bottom_mm = 0.0;
};
// The paper printed on when the print service cannot say: Letter, the report's page, with
// a quarter of an inch on every side, more than printers generally keep.
inline constexpr Paper kUnknownPaper{215.9, 279.4, 6.35, 6.35, 6.35, 6.35};

class Driver {
 public:
  virtual ~Driver() = default;
  virtual void changed(Change what, int handle, int control, int extra);
  // Takes whatever input is waiting and posts it (input:: below). Never blocks.
  virtual void pump();
  // Nothing was pending: wait up to `seconds` for input. The default delays the clock
  // in use (sleeps on the system clock, advances a virtual one).
  virtual void idle(double seconds);
  virtual int select_file(const FileSelect& request, std::string& path);
  virtual PrintDialogAnswer print_dialog(const PrinterList& printers);
  // The print service's printers and job submission; the default is the system's (CUPS).
  virtual int printers(PrinterList& list);
  virtual int submit_print(const PrintJob& job);
  // The paper a printer prints on by default, with its margins; kUnknownPaper when the
  // print service does not say.
  virtual Paper printer_paper(const std::string& printer);
  // The panel's client area drawn at `scale` pixels for each of its pixels, each way.
  virtual int panel_bitmap(int panel, Bitmap& bitmap, int scale);
  virtual void beep();
};

// The driver in use (not owned); nullptr restores the default (no view, no operator).
void set_driver(Driver* driver);
Driver& driver();

// Operator input, queued and delivered by the next event processing. Each call checks the
// target now and returns kOk or kErrInputRefused (hidden, dimmed, display only, a modal
// popup in front, ...; refusal() says which); the model checks again at delivery.
inline constexpr int kErrInputRefused = -20;
namespace input {
int press(int panel, int control);                    // button, toggle, check box: commit
int enter_value(int panel, int control, int value);   // typed or chosen, then committed
int enter_value(int panel, int control, double value);
int enter_value(int panel, int control, std::string_view value);
int choose_ring_index(int panel, int control, int index);
int click_cell(int panel, int control, Cell cell);    // left click; Hot cells also commit
int enter_cell(int panel, int control, Cell cell, std::string_view text);  // value changed
int key(int panel, int key_code);                     // to the panel's active control
// A key typed into a text field whose caret and selection the view keeps: edited is the text
// the key makes of the field's. Delivered as key() is; when no callback takes the key and the
// field is still the active control, the field takes edited (key() edits at the end).
int edit_key(int panel, int control, int key_code, std::string_view edited);
int focus(int panel, int control);                    // lost/got focus
int activate_panel(int panel);                        // panel got focus
int close_panel(int panel);                           // the close box
int choose_menu_item(int menu_bar, int item);
int select_tab(int tab, int page_panel);
// Zoom: manual ranges for the X, left Y and right Y axes (an empty range leaves that axis
// as it is), remembered so that unzoom goes back.
int zoom_graph(int panel, int control, double x_min, double x_max, double y_min, double y_max, double ry_min,
               double ry_max);
int unzoom_graph(int panel, int control);
// Why an input would be refused now ("" when it would be taken).
std::string refusal(int panel, int control);
}  // namespace input

// Read access for views: one call per kind of content.
struct ListItem {
  std::string label;
  double number = 0.0;
  std::string text;
};
struct CellState {
  std::string text;
  CellKind kind = CellKind::Text;
  CellMode mode = CellMode::Indicator;
  int text_color = kBlack;
  int back_color = kWhite;
  std::vector<std::string> items;
  int ring_index = -1;
};
struct PlotState {
  int handle = 0;
  std::vector<double> x;
  std::vector<double> y;
  int color = kBlack;
  PlotStyle style = PlotStyle::ThinLine;
  LineStyle line = LineStyle::Solid;
  bool visible = true;
  bool right_axis = false;
};
struct AxisState {
  std::string name;
  AxisScaling scaling = AxisScaling::Autoscale;
  double min = 0.0;
  double max = 10.0;
};
struct MenuItemState {
  int id = 0;
  std::string label;
  int level = 0;
  bool checked = false;
  bool dimmed = false;
  bool visible = true;
  bool has_submenu = false;
};
struct TabPageState {
  int panel = 0;
  std::string label;
  int color = kTabDefaultColor;
  bool dimmed = false;
};

int get_list_items(int panel, int control, std::vector<ListItem>& items);
int get_cell_state(int panel, int control, Cell cell, CellState& state);
int get_column_state(int panel, int control, int column, std::string& heading, int& width);
int get_table_looks(int panel, int control, bool& show_headings, int& row_height, int& heading_height);
int get_plots(int panel, int control, std::vector<PlotState>& plots);
int get_axis_state(int panel, int control, Axis axis, AxisState& state);
int get_menu_items(int menu_bar, std::vector<MenuItemState>& items);
int get_menu_bar_panel(int menu_bar);
int get_tab_pages(int tab, std::vector<TabPageState>& pages);
// How a text box's text changed, for a view that follows it without copying it whole:
// `replaced` moves whenever the text is set anew or edited inside; while it stays, the text
// only lost bytes at its start (`dropped`, counted over the box's life) and grew at its end.
struct TextBoxMarks {
  std::uint64_t replaced = 0;
  std::uint64_t dropped = 0;
  std::size_t size = 0;
};
int get_text_box_marks(int panel, int control, TextBoxMarks& marks);
// The text from byte `from` on ("" past its end).
int get_text_box_tail(int panel, int control, std::size_t from, std::string& tail);
// Panel (handle) holding the modal popup in front, 0 when none.
int modal_panel();
// Controls of the toolkit's own popups.
inline constexpr int kPopupButton1 = 2;  // buttons 1..3 are 2..4
inline constexpr int kPopupEntry = 5;
inline constexpr int kPopupMessage = 6;
inline constexpr int kProgressLabel = 2;
inline constexpr int kProgressBar = 3;
inline constexpr int kProgressCancel = 4;
// The toolkit's popups and progress dialogs (not panels of a file).
bool is_popup(int panel);
bool is_progress_dialog(int panel);
// Every live panel (creation order), menu bar and tab control, for a view that starts late.
std::vector<int> all_panels();
std::vector<int> all_menu_bars();
std::vector<int> all_tab_controls();
// Text of the panel for messages: constant, file and title.
std::string describe_panel(int panel);
// Path of a picture control's image ("" when none).
int get_picture_file(int panel, int control, std::string& path);

}  // namespace varnel::ui
