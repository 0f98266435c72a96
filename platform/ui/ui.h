// The panel toolkit: panels, controls, menu bars, tab controls, popups and the event loop,
// held in a plain model without any window system. Application code includes this header
// only. A view (platform/ui/qt) draws the model and feeds the operator's input back in;
// tests drive the same model with the scripted operator (platform/ui/script).
//
// Conventions:
// - Every function that can fail returns an int status: 0 (or a handle > 0) on success, a
//   negative kErr... code on failure. Handles of panels, menu bars, tab controls, plots and
//   progress dialogs come from one counter and are never reused.
// - Texts are single-byte Windows-1252 (the degree sign is 0xB0) and are kept as bytes.
// - Writes by the program never raise events; only operator input does. Callbacks run on
//   the one thread that runs the event loop, from inside run_user_interface(),
//   process_system_events(), wait_for_events() or get_user_event().
// - Table cells are addressed (column, row), both counted from 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/defs.h"

namespace varnel::sys {
class SingleInstance;
}

namespace varnel::ui {

// ---- Status codes ---------------------------------------------------------------------
inline constexpr int kOk = 0;
inline constexpr int kErrInvalidArgument = -2;
inline constexpr int kErrInvalidPanel = -3;
inline constexpr int kErrInvalidControl = -4;
inline constexpr int kErrInvalidAttribute = -5;
inline constexpr int kErrWrongType = -6;        // value type does not suit the control
inline constexpr int kErrNotForKind = -7;       // operation does not suit the control kind
inline constexpr int kErrIndexOutOfRange = -8;
inline constexpr int kErrInvalidMenuBar = -9;
inline constexpr int kErrInvalidMenuItem = -10;
inline constexpr int kErrInvalidTabControl = -11;
inline constexpr int kErrNotAPage = -12;        // panel is not a page of that tab control
inline constexpr int kErrInvalidPlot = -13;
inline constexpr int kErrNoView = -14;          // needs a view (bitmaps)
inline constexpr int kErrFileWrite = -15;
inline constexpr int kErrResourceNotFound = -16;// file known, resource ID not in it
inline constexpr int kErrBadDefinition = -17;   // a panel file table breaks its rules
inline constexpr int kErrNoSuchFont = -18;
inline constexpr int kErrPrintFailed = -19;
inline constexpr int kErrFileNotFound = -94;    // no panel file of that name
inline constexpr int kErrPrinterNotFound = -135;
inline constexpr int kPrintCancelled = 1024;    // operator cancelled the print dialog

// Text of a status code ("Unknown status" for others).
const char* status_text(int status);

// ---- Events ---------------------------------------------------------------------------
// event_data1/event_data2 by event: table cell events carry (row, column); key press the
// key code; tab change (tab control, previous page).
inline constexpr int kEventNone = 0;
inline constexpr int kEventCommit = 1;
inline constexpr int kEventValueChanged = 2;
inline constexpr int kEventLeftClick = 3;
inline constexpr int kEventRightClick = 4;
inline constexpr int kEventKeyPress = 5;
inline constexpr int kEventDiscard = 6;
inline constexpr int kEventGotFocus = 8;
inline constexpr int kEventLostFocus = 9;
inline constexpr int kEventClose = 11;
inline constexpr int kEventTabChanged = 6000;

// ---- Callbacks ------------------------------------------------------------------------
// Control callback; for a key press a non-zero result means "handled": the key goes no
// further (no panel callback, no default action).
// Default actions of a key: a button whose shortcut it is commits; Enter commits the active
// control; Tab and Shift+Tab move the focus to the next or previous control of the panel
// that takes input (visible, not dimmed, not display only, not a decoration, text message,
// hyperlink, canvas, picture or LED), in the order of the panel's definition, wrapping
// around, with lost focus to the old control and got focus to the new one.
using ControlCallback = int (*)(int panel, int control, int event, void* callback_data, int event_data1,
                                int event_data2);
using PanelCallback = int (*)(int panel, int event, void* callback_data, int event_data1, int event_data2);
using MenuCallback = void (*)(int menu_bar, int menu_item, void* callback_data, int panel);

// Names used by panel files. Register before or after loading: a name is looked up again
// when its callback is due. Registering a name again replaces it.
void register_callback(std::string_view name, ControlCallback callback);
void register_callback(std::string_view name, PanelCallback callback);
void register_callback(std::string_view name, MenuCallback callback);
// Names referred to by live panels and menu bars that nothing registered (for start-up checks).
std::vector<std::string> unresolved_callbacks();

int install_ctrl_callback(int panel, int control, ControlCallback callback, void* callback_data);
int install_panel_callback(int panel, PanelCallback callback, void* callback_data);
int install_menu_callback(int menu_bar, int item, MenuCallback callback, void* callback_data);

// ---- Panel files ----------------------------------------------------------------------
// Makes a file's definitions loadable (the table must outlive its use). Checks the tables
// (unique IDs, menu numbering) and returns kErrBadDefinition with nothing registered when
// they break the rules.
int register_panel_file(const PanelFile& file);
const PanelFile* find_panel_file(std::string_view name);

// ---- Panels ---------------------------------------------------------------------------
// parent 0 makes a top-level window. Returns the new handle, kErrFileNotFound,
// kErrResourceNotFound or kErrInvalidPanel (parent). Loaded panels are hidden.
int load_panel(int parent, std::string_view file, int resource_id);
// Children are discarded with their parent (children first); each gets kEventDiscard.
int discard_panel(int panel);
// Shows the panel and makes it the active one; a child shows while its parents do.
int display_panel(int panel);
int hide_panel(int panel);
bool panel_exists(int panel);

enum class PanelAttr {
  Title,         // string
  Top,           // int; kAutoCenter centres (on the screen, or in the parent)
  Left,          // int; kAutoCenter centres
  Height,        // int, client area
  Width,         // int
  Visible,       // int 0/1 (read; writing it displays or hides)
  Dimmed,        // int 0/1: no operator input reaches the panel's controls or menu bar, nor its tab pages
                 // and theirs (a dimmed page is dimmed whole); other child panels have their own
  ShownDimmed,   // int 0/1 (read only): the panel takes no input and is drawn dimmed: it is dimmed, or
                 // it is a tab page whose tab is dimmed or whose tab control stands on such a panel
  BackColor,     // int
  ActiveControl, // int control ID
  Parent,        // int handle, 0 for top-level (read only)
  ResourceId,    // int (read only)
  Constant,      // string, e.g. "ADSB" (read only)
  FileName,      // string (read only)
  CloseBox,      // int 0/1 (read only): the definition gives the panel a close box (a child
                 // panel; a window always has the window system's)
  Modal,         // int 0/1 (read only): the definition makes the panel's window modal (a
                 // window the program waits on)
};
inline constexpr int kAutoCenter = -32768;

int set_panel_attribute(int panel, PanelAttr attr, int value);
int set_panel_attribute(int panel, PanelAttr attr, std::string_view value);
int get_panel_attribute(int panel, PanelAttr attr, int& value);
int get_panel_attribute(int panel, PanelAttr attr, std::string& value);
int set_panel_position(int panel, int top, int left);
int set_panel_size(int panel, int height, int width);

int get_active_panel();  // 0 when none
int set_active_panel(int panel);
// Displayed top-level panels, the most recently activated last.
std::vector<int> top_level_panels();
std::vector<int> child_panels(int panel);

// Screen geometry: the view sets it from the real monitor; tests may set it.
void set_screen_size(int width, int height);
void get_screen_size(int& width, int& height);
// Height in pixels of the monitor that shows the panel.
int get_monitor_height(int panel, int& height);

// ---- Controls -------------------------------------------------------------------------
enum class CtrlAttr {
  Visible = 1,       // int
  Dimmed,            // int
  LabelText,         // string: label of any control; the text of a text message
  Top,               // int
  Left,              // int
  Height,            // int
  Width,             // int
  TextColor,         // int
  BackColor,         // int: a command button's colour; a text box's background
  OnColor,           // int: LED
  TextFont,          // string: meta font name or face
  TextPointSize,     // int
  TextBold,          // int
  MinValue,          // double (numeric)
  MaxValue,          // double (numeric)
  Precision,         // int (numeric)
  MaxLength,         // int (string): operator entries longer than this are refused
  ShortcutKey,       // int key code; the key commits the control (a button)
  HyperlinkUrl,      // string
  Kind,              // int, static_cast<int>(ControlKind) (read only)
  DataType,          // int, static_cast<int>(DataType) (read only)
  Constant,          // string, e.g. "ADSB_TEXTMSG" (read only)
  Indicator,         // int: 1 display only
  WrapLines,         // int (text box): 1 a long line breaks, 0 it scrolls sideways
  AutoScroll,        // int (text box): 1 text appended brings the newest line into view,
                     // 0 the box stays where the operator scrolled it
  TextStyle = 700,   // int: text attribute 700, kept for the view (32 = large text)
  TableSetting1523 = 1523,  // int: accepted and kept; no effect of their own
  TableSetting1524 = 1524,
};

int set_attribute(int panel, int control, CtrlAttr attr, int value);
int set_attribute(int panel, int control, CtrlAttr attr, double value);
int set_attribute(int panel, int control, CtrlAttr attr, std::string_view value);
int set_attribute(int panel, int control, CtrlAttr attr, const char* value);
int get_attribute(int panel, int control, CtrlAttr attr, int& value);
int get_attribute(int panel, int control, CtrlAttr attr, double& value);
int get_attribute(int panel, int control, CtrlAttr attr, std::string& value);

// Values. Numeric writes are coerced into [min, max] (a double written to an integer
// control is rounded to the nearest); numbers and texts do not mix (kErrWrongType).
// Numeric, toggle, check box, LED: the number. Ring: the selected item's value (writing
// selects the first item with that value; kErrIndexOutOfRange if none). String, text
// message, hyperlink: the text. Text box: the whole text (writing replaces it).
int set_value(int panel, int control, int value);
int set_value(int panel, int control, double value);
int set_value(int panel, int control, std::string_view value);
int set_value(int panel, int control, const char* value);
int get_value(int panel, int control, int& value);
int get_value(int panel, int control, double& value);
int get_value(int panel, int control, std::string& value);
// Bounded copy into a caller's buffer of `size` bytes, always terminated (cut if longer).
int get_value(int panel, int control, char* buffer, std::size_t size);
// The value as the view shows it (numerics with their precision, ring labels, ...).
int get_display_text(int panel, int control, std::string& text);

int set_active_ctrl(int panel, int control);
int get_active_ctrl(int panel);  // control ID, 0 when none
// Turns a control (a text message) into a hyperlink to url.
int convert_to_hyperlink(int panel, int control, std::string_view url);
// Control IDs of a panel in definition order.
std::vector<int> panel_controls(int panel);

// ---- Rings ----------------------------------------------------------------------------
// index -1 appends. The value's type must suit the ring's data type.
int insert_list_item(int panel, int control, int index, std::string_view label, int value);
int insert_list_item(int panel, int control, int index, std::string_view label, double value);
int insert_list_item(int panel, int control, int index, std::string_view label, std::string_view value);
int insert_list_item(int panel, int control, int index, std::string_view label, const char* value);
int delete_list_items(int panel, int control, int index, int count);  // count -1: to the end
int clear_list(int panel, int control);
int get_num_list_items(int panel, int control, int& count);
int get_ctrl_index(int panel, int control, int& index);  // -1 when the ring is empty
int set_ctrl_index(int panel, int control, int index);
int get_label_from_index(int panel, int control, int index, std::string& label);
int get_value_from_index(int panel, int control, int index, int& value);
int get_value_from_index(int panel, int control, int index, double& value);
int get_value_from_index(int panel, int control, int index, std::string& value);
int get_index_from_value(int panel, int control, int& index, int value);  // -1 when absent
int get_index_from_value(int panel, int control, int& index, double value);
int get_index_from_value(int panel, int control, int& index, std::string_view value);

// ---- Text boxes -----------------------------------------------------------------------
// Lines end at '\n'; a last line without '\n' counts; an empty box has no lines.
int append_text_box(int panel, int control, std::string_view text);
int reset_text_box(int panel, int control, std::string_view text);  // replaces everything
int get_num_text_box_lines(int panel, int control, int& lines);
int delete_text_box_lines(int panel, int control, int first_line, int count);  // 0-based; -1 all
int get_text_box_line(int panel, int control, int line, std::string& text);

// ---- Tables ---------------------------------------------------------------------------
struct Cell {
  int column = 1;
  int row = 1;
};
struct CellRange {
  int top = 1;
  int left = 1;
  int height = 1;
  int width = 1;
};

enum class CellAttr {
  TextColor,  // int
  BackColor,  // int
  Kind,       // int, static_cast<int>(CellKind); becoming a ring empties its list
  Mode,       // int, static_cast<int>(CellMode)
};

// Text cells hold the text; ring cells select the item with that label
// (kErrIndexOutOfRange when none) and read back the selected item's label.
int set_cell_value(int panel, int control, Cell cell, std::string_view text);
int get_cell_value(int panel, int control, Cell cell, std::string& text);
int get_cell_value(int panel, int control, Cell cell, char* buffer, std::size_t size);
int set_cell_attribute(int panel, int control, Cell cell, CellAttr attr, int value);
int get_cell_attribute(int panel, int control, Cell cell, CellAttr attr, int& value);
// Ring cells: item lists (labels are also the values).
int insert_cell_ring_item(int panel, int control, Cell cell, int index, std::string_view label);
int delete_cell_ring_items(int panel, int control, Cell cell, int index, int count);
int get_num_cell_ring_items(int panel, int control, Cell cell, int& count);
int get_cell_ring_index(int panel, int control, Cell cell, int& index);
int set_cell_ring_index(int panel, int control, Cell cell, int index);

int get_num_table_rows(int panel, int control, int& rows);
int get_num_table_columns(int panel, int control, int& columns);
// New rows/columns take the column defaults; index is where the first new one goes
// (1-based; -1 appends).
int insert_table_rows(int panel, int control, int index, int count);
int delete_table_rows(int panel, int control, int index, int count);  // count -1: to the end
int insert_table_columns(int panel, int control, int index, int count);
int delete_table_columns(int panel, int control, int index, int count);
int set_column_heading(int panel, int control, int column, std::string_view heading);
int set_column_width(int panel, int control, int column, int width);

int set_active_cell(int panel, int control, Cell cell);
int get_active_cell(int panel, int control, Cell& cell);
int set_table_selection(int panel, int control, CellRange range);
int get_table_selection(int panel, int control, CellRange& range);
// Built-in context-menu items of a table, by their negative numbers (-2, -3, -4, ...).
int hide_built_in_menu_item(int panel, int control, int item);
bool built_in_menu_item_hidden(int panel, int control, int item);

// ---- Graphs ---------------------------------------------------------------------------
enum class Axis { X, LeftY, RightY };
enum class PlotStyle { ThinLine, ThickLine, Points };
enum class LineStyle { Solid, Dash, Dot };
enum class PlotAttr {
  Visible,    // int
  YAxis,      // int: 0 left, 1 right
  Color,      // int
  PlotStyle,  // int, static_cast<int>(PlotStyle)
  LineStyle,  // int, static_cast<int>(LineStyle)
};

// Plots n points (the arrays are copied). Returns the plot handle (> 0), drawn on the left
// Y axis until told otherwise.
int plot_xy(int panel, int control, const double* x, const double* y, std::size_t n, int color,
            PlotStyle style = PlotStyle::ThinLine, LineStyle line = LineStyle::Solid);
int plot_xy(int panel, int control, const int* x, const double* y, std::size_t n, int color,
            PlotStyle style = PlotStyle::ThinLine, LineStyle line = LineStyle::Solid);
int delete_graph_plot(int panel, int control, int plot);  // plot -1: every plot
int set_plot_attribute(int panel, int control, int plot, PlotAttr attr, int value);
int get_plot_attribute(int panel, int control, int plot, PlotAttr attr, int& value);
std::vector<int> graph_plots(int panel, int control);
int set_axis_scaling(int panel, int control, Axis axis, AxisScaling scaling, double min, double max);
int get_axis_scaling(int panel, int control, Axis axis, AxisScaling& scaling, double& min, double& max);
int refresh_graph(int panel, int control);

// ---- Menu bars ------------------------------------------------------------------------
enum class MenuAttr {
  Checked,    // int
  Dimmed,     // int (a dimmed menu makes all its items inoperable)
  LabelText,  // string
  Visible,    // int
};

int load_menu_bar(int panel, std::string_view file, int menu_bar_id);
int discard_menu_bar(int menu_bar);
int get_panel_menu_bar(int panel);  // 0 when none
int set_menu_attribute(int menu_bar, int item, MenuAttr attr, int value);
int set_menu_attribute(int menu_bar, int item, MenuAttr attr, std::string_view value);
int get_menu_attribute(int menu_bar, int item, MenuAttr attr, int& value);
int get_menu_attribute(int menu_bar, int item, MenuAttr attr, std::string& value);

// ---- Tab controls ---------------------------------------------------------------------
// Page attributes.
enum class TabAttr {
  Label,    // string; blanks are kept
  Color,    // int: colour of the tab itself
  Dimmed,   // int
};
// Attributes of the whole control (numbers as the shell sets them).
enum class TabCtrlAttr {
  ActivePage = 3800,   // int: page panel handle
  Setting3802 = 3802,  // int: accepted and kept
  Setting3803 = 3803,  // int: accepted and kept
  FontName = 3804,     // string: meta font name or face
  LabelColor = 3806,   // int: colour of the tab labels' text
};
inline constexpr int kTabDefaultColor = 0xD4D0C8;  // tab colour before any is set
inline constexpr int kTabBoundsExterior = 2;       // bounds kind: top, left, height, width

// Turns a canvas into a tab control; returns the tab control's ID (> 0).
int tab_convert_canvas(int panel, int canvas_control);
// Adds a child panel of the host as the next page (row 1 only). The first page becomes
// the active one and is shown; later pages are hidden until chosen.
int tab_add_page(int tab, int page_panel);
int tab_remove_page(int tab, int page_panel);
int tab_set_tab_attribute(int tab, int page_panel, TabAttr attr, int value);
int tab_set_tab_attribute(int tab, int page_panel, TabAttr attr, std::string_view value);
int tab_get_tab_attribute(int tab, int page_panel, TabAttr attr, int& value);
int tab_get_tab_attribute(int tab, int page_panel, TabAttr attr, std::string& value);
// Setting ActivePage from code shows that page and hides the previous one, with no event.
int tab_set_attribute(int tab, TabCtrlAttr attr, int value);
int tab_set_attribute(int tab, TabCtrlAttr attr, std::string_view value);
int tab_get_attribute(int tab, TabCtrlAttr attr, int& value);
int tab_get_attribute(int tab, TabCtrlAttr attr, std::string& value);
int tab_set_bounds(int tab, int kind, int top, int left, int height, int width);
int tab_get_bounds(int tab, int& top, int& left, int& height, int& width);
std::vector<int> tab_pages(int tab);
int tab_host(int tab, int& panel, int& control);
int tab_of_page(int page_panel);  // tab control that holds the page, 0 when none

// ---- Fonts and cursor -----------------------------------------------------------------
int create_meta_font(std::string_view name, std::string_view face, int point_size, bool bold, bool italic,
                     bool underline, bool strike_out);
struct FontSpec {
  std::string face;
  int point_size = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike_out = false;
};
// A meta font by name; false when none has that name.
bool find_meta_font(std::string_view name, FontSpec& spec);

inline constexpr int kCursorNormal = -1;
inline constexpr int kCursorBusy = 17;
void set_mouse_cursor(int cursor);
int get_mouse_cursor();

void beep();

// Attributes of the run-time itself (numbers as the shell sets them); kept, no effect.
int set_system_attribute(int attr, int value);
int get_system_attribute(int attr, int& value);

// ---- Event loop -----------------------------------------------------------------------
// Runs callbacks until quit_user_interface(); returns the code given to it.
int run_user_interface();
int quit_user_interface(int code = 0);
// Delivers every pending event and returns; never waits or pauses. For work that keeps the
// interface alive between its steps (an analysis, a file read, an instrument query).
int process_system_events();
// The same for a loop that waits: on a flag that a callback sets, on a time, or on an
// instrument it polls. When nothing was pending it waits up to the sleep policy's time for
// input (the view wakes at once when some comes; a virtual clock moves on), so such a loop
// does not spin.
int wait_for_events();
// Sleep policy of wait_for_events: 0 no pause, 1 about 1 ms, 2 (default) about 20 ms.
void set_sleep_policy(int policy);
// Commits of controls that have no callback, since the last call, oldest first (a panel
// that is polled rather than called back). With wait, processes events until one comes.
// Returns kEventCommit and the panel and control, or kEventNone.
int get_user_event(bool wait, int& panel, int& control);
// Raise requests of another instance bring the most recent top-level window to the front.
void watch_raise_requests(sys::SingleInstance* instance);

// ---- Popups ---------------------------------------------------------------------------
// Modal popups run their own event loop until answered.
int message_popup(std::string_view title, std::string_view message, std::string_view button = "OK");
// 1 yes, 0 no.
int confirm_popup(std::string_view title, std::string_view message);

struct GenericPopup {
  std::string title;
  std::string message;
  std::string buttons[3];   // empty label = no button
  int enter_button = 1;     // 1..3, 0 none: button the Enter key presses
  int escape_button = 0;    // 1..3, 0 none: button the Escape key presses
  int active_button = 1;    // 1..3: focus at start (without an entry field)
  int entry_length = 0;     // > 0 shows an entry field of at most this many characters
  std::string entry;        // initial entry; the operator's entry on return
};
// Returns the button pressed (1, 2 or 3).
int generic_popup(GenericPopup& popup);

enum class FileSelectMode { Load, Save };
struct FileSelect {
  std::string start_folder;     // empty: the current folder
  std::string default_pattern;  // "*.ads"
  std::string type_list;        // "*.ads; *.rep"
  std::string title;
  FileSelectMode mode = FileSelectMode::Load;
  bool restrict_to_folder = false;
  bool restrict_extension = false;
  bool allow_cancel = true;
  bool allow_make_folder = false;
};
inline constexpr int kFileSelectCancelled = 0;
inline constexpr int kFileSelectExisting = 1;
inline constexpr int kFileSelectNew = 2;
// Returns kFileSelectExisting or kFileSelectNew with the chosen path, or
// kFileSelectCancelled with the path emptied. Paths are the file system's bytes. In a save
// dialog a file name typed without an extension gets the dialog's.
int file_select_popup(const FileSelect& request, std::string& path);
// The dialog's extension without its dot: that of the proposed file or pattern ("*.usr",
// "Setup_4840D6.usr"), else of the first entry of the type list; empty when it names
// none ("*.*", "*").
std::string file_select_extension(const FileSelect& request);

// Progress dialog: a panel (the handle is a panel handle, so it can be moved).
// cancel_label empty: no Cancel button.
int create_progress_dialog(std::string_view title, std::string_view label, bool modal,
                           std::string_view cancel_label);
// Shows percent (clamped to 0..100) and processes pending events. Returns 1 once Cancel
// was pressed, else 0; negative for a bad handle.
int update_progress_dialog(int dialog, int percent);
int discard_progress_dialog(int dialog);

// ---- Bitmaps, JPEG and printing ------------------------------------------------------
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3, rows top to bottom
  int scale = 1;                  // pixels for each of the panel's pixels, each way
};
// The panel as displayed (client area, children included); needs a view (kErrNoView).
int get_panel_display_bitmap(int panel, Bitmap& bitmap);
// Pixels for each of a panel's pixels in an image made for paper: a panel's 96 pixels an
// inch, shrunk onto a page, would print small text with ragged edges.
inline constexpr int kPaperScale = 3;
// The panel as displayed, drawn kPaperScale times as fine each way (bitmap.scale says so),
// for a page image.
int get_panel_paper_bitmap(int panel, Bitmap& bitmap);
// The bitmap as a JPEG (quality 0..100) in memory. Every colour component is kept at full
// resolution: halving the colour each way would print dark red text on a red cell as a
// smear of the two.
int encode_bitmap_jpeg(const Bitmap& bitmap, int quality, std::string& jpeg);
// The same written to a file through the program's one rule for replacing files
// (kErrFileWrite when the file is refused or cannot be written).
int save_bitmap_jpeg(const Bitmap& bitmap, const std::string& path, int quality);

struct PrinterList {
  std::string default_name;  // empty when no default
  std::vector<std::string> names;
};
// The system's printers (none is not an error).
int get_printers(PrinterList& list);

struct TextPrint {
  std::string printer;           // empty: the default printer
  std::string title = "Varnel";
  std::string font = "Courier New";
  double point_size = 9.0;
  int copies = 1;
};
// Prints text, a new page at each form feed (none after the last). Returns 0,
// kErrPrinterNotFound or kErrPrintFailed.
int print_text(std::string_view text, const TextPrint& options);

struct PanelPrint {
  bool show_dialog = false;     // the operator chooses printer and copies first
  bool landscape = false;
  double area_width_mm = 215.0;  // the image is scaled to fit this area
  double area_height_mm = 241.0;
  double vertical_offset_mm = 12.7;
  std::string printer;           // without dialog; empty: the default printer
  std::string title = "Varnel";
};
// Returns 0, kPrintCancelled, kErrPrinterNotFound, kErrNoView or kErrPrintFailed.
int print_panel(int panel, const PanelPrint& options);
// The panels as the pages of one job: one dialog at most, the printer and copies chosen
// there for every page. Nothing is sent unless every page could be rendered.
int print_panels(std::span<const int> panels, const PanelPrint& options);

// ---- Whole model ----------------------------------------------------------------------
// Discards every panel, menu bar and font and empties the event queues; registered panel
// files and callback names stay. For tests and for a new pass of the program.
void reset();

}  // namespace varnel::ui
