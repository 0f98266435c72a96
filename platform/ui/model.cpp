// Panels, controls and their values: the core of the model.
#include "platform/ui/model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/sys/clock.h"

namespace varnel::ui {

namespace detail {

// Function-local static, so the whole program shares one Model, built on the first call; every
// other function here reaches panels, menus, tabs and settings through it.
Model& model() {
  static Model m;
  return m;
}

// Each change to the model is reported through the driver, so a caller that changes state without
// calling this leaves the driver's view behind the model.
void notify(Change what, int handle, int control, int extra) { driver().changed(what, handle, control, extra); }

// Returns null for handle 0 and for any handle that was never made or has been discarded, which is
// why callers can test a parent with this without checking for 0 first.
Panel* find_panel(int handle) {
  auto& panels = model().panels;
  auto it = panels.find(handle);
  return it == panels.end() ? nullptr : it->second.get();
}

// Status is written on every path: invalid panel when the panel is missing, otherwise kOk or
// invalid control depending on whether the panel has the id.
Control* find_control(int panel, int control, int& status) {
  Panel* p = find_panel(panel);
  if (!p) {
    status = kErrInvalidPanel;
    return nullptr;
  }
  Control* c = p->find(control);
  status = c ? kOk : kErrInvalidControl;
  return c;
}

// Handles come from one increasing counter shared by all panels, so a handle given out is not
// given out again by this function, even after its panel is discarded.
int new_handle() { return model().next_handle++; }

// Duplicate ids are not refused here; a second control with the same id takes over the index entry
// while the first stays in the vector. file_ok rejects such ids before panels are loaded from a
// file.
void Panel::add(Control c) {
  const int id = c.id;
  // The table grows to the largest id seen, filled with zero, so its size follows the largest id
  // and not the number of controls.
  if (id >= static_cast<int>(index_by_id.size())) index_by_id.resize(id + 1, 0);
  controls.push_back(std::move(c));
  // Stores the position plus one, so the zero left by resize means no control has that id.
  // Example: the third control added, with id 7, gives index_by_id[7] == 3.
  index_by_id[id] = static_cast<int>(controls.size());
}

// Builds a panel under a fresh handle and links it into its parent's child list, if that parent
// exists. It sends no notification; load_panel does that after filling in the controls.
Panel& create_panel(int parent, PanelKind kind, std::string title, int height, int width) {
  auto p = std::make_unique<Panel>();
  p->handle = new_handle();
  p->kind = kind;
  p->parent = parent;
  p->title = std::move(title);
  p->height = height;
  p->width = width;
  // The reference stays valid after the unique_ptr moves into the map, because the Panel itself
  // lives on the heap and does not move.
  Panel& ref = *p;
  model().panels.emplace(ref.handle, std::move(p));
  // A parent of 0, or one that does not exist, leaves the panel top-level as far as child lists
  // go, though its parent field still holds the number given.
  if (Panel* par = find_panel(parent)) par->children.push_back(ref.handle);
  return ref;
}

// Forces a numeric value into the control's range: NaN becomes 0, then min and max clamp it, and
// integer controls are rounded. Example: Int control, min 0, max 10, v = 3.6 gives 4; v = NaN
// gives 0; v = 12 gives 10.
double coerce(const Control& c, double v) {
  if (std::isnan(v)) v = 0.0;
  v = std::min(std::max(v, c.min), c.max);
  if (c.type == DataType::Int) {
    v = std::round(v);
    // Rounding happens after the range clamp, and this second clamp keeps the result inside 32-bit
    // int range even when min and max are wider.
    v = std::min(std::max(v, -2147483648.0), 2147483647.0);
  }
  return v;
}

// Null labels become empty strings, so the result always has one entry per item.
static std::vector<std::string> labels_of(std::span<const ListItemDef> items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.emplace_back(i.label ? i.label : "");
  return out;
}

// Rebuilds the table from its definition: negative sizes become 0, each column gets its defaults,
// the grid is filled from those defaults, and then each cell definition overrides its one cell.
static void fill_table(Table& t, const TableDef& def) {
  t.rows = std::max(def.rows, 0);
  t.columns = std::max(def.columns, 0);
  t.show_headings = def.show_column_headings;
  t.row_height = def.row_height;
  // A heading height of zero or less falls back to the row height.
  t.heading_height = def.heading_height > 0 ? def.heading_height : def.row_height;
  t.headings.assign(t.columns, "");
  // Columns past the end of column_defs keep a width of 80, empty headings and default cell state.
  t.widths.assign(t.columns, 80);
  t.column_defaults.assign(t.columns, CellState{});
  for (int c = 0; c < t.columns && c < static_cast<int>(def.column_defs.size()); ++c) {
    const ColumnDef& cd = def.column_defs[c];
    t.headings[c] = cd.heading ? cd.heading : "";
    t.widths[c] = cd.width;
    t.column_defaults[c].mode = cd.mode;
    t.column_defaults[c].text_color = cd.text_color;
    t.column_defaults[c].back_color = cd.back_color;
  }
  // Cells are stored row by row, rows times columns, each row repeating the column defaults in
  // column order.
  t.cells.clear();
  for (int r = 0; r < t.rows; ++r)
    for (int c = 0; c < t.columns; ++c) t.cells.push_back(t.column_defaults[c]);
  for (const CellDef& cd : def.cells) {
    // A cell definition whose position at() does not accept is skipped rather than treated as an
    // error; file_ok has already rejected files with cells outside the one-based rows and columns.
    CellState* s = t.at(Cell{cd.column, cd.row});
    if (!s) continue;
    s->kind = cd.kind;
    s->mode = cd.mode;
    s->text_color = cd.text_color;
    s->back_color = cd.back_color;
    const std::string text = cd.text ? cd.text : "";
    // Ring cells keep their choice as an index into their labels, not as text, so the text field
    // is cleared.
    if (cd.kind == CellKind::Ring) {
      s->items = labels_of(cd.items);
      // Starts on the first label, or -1 when there are none. The loop below has no break, so if
      // several labels equal the text, the last one wins. Example: labels a, b, a with text "a"
      // gives index 2.
      s->ring_index = s->items.empty() ? -1 : 0;
      for (std::size_t i = 0; i < s->items.size(); ++i)
        if (!text.empty() && s->items[i] == text) s->ring_index = static_cast<int>(i);
      s->text.clear();
    } else {
      s->text = text;
    }
  }
}

// Turns a file definition into a live control. Null strings become empty, precision and max length
// are forced into range, and the switch sets up the value storage that suits the kind.
Control control_from_def(const ControlDef& d) {
  Control c;
  c.id = d.id;
  c.constant = d.constant ? d.constant : "";
  c.kind = d.kind;
  c.label = d.label ? d.label : "";
  c.top = d.top;
  c.left = d.left;
  c.height = d.height;
  c.width = d.width;
  c.callback_name = d.callback ? d.callback : "";
  c.type = d.data_type;
  c.min = d.min;
  c.max = d.max;
  // Same 0 to 15 range that set_attribute enforces for Precision, so a loaded control never holds
  // a precision the setter would refuse.
  c.precision = std::clamp(d.precision, 0, 15);
  c.max_length = std::max(d.max_length, 0);
  c.indicator = d.indicator;
  c.wrap_lines = d.wrap_lines;
  c.visible = d.visible;
  c.dimmed = d.dimmed;
  c.text_color = d.text_color;
  c.back_color = d.back_color;
  c.on_color = d.on_color;
  c.font = d.font ? d.font : "";
  c.point_size = d.point_size;
  c.bold = d.bold;
  c.shortcut = d.shortcut_key;
  c.url = d.url ? d.url : "";
  c.image = d.image ? d.image : "";
  switch (d.kind) {
    case ControlKind::Numeric:
      // A numeric control cannot hold text, so a String data type is changed to Double before the
      // starting value is coerced.
      if (c.type == DataType::String) c.type = DataType::Double;
      c.number = coerce(c, d.value);
      break;
    case ControlKind::ToggleButton:
    case ControlKind::CheckBox:
    case ControlKind::Led:
      // Toggles, check boxes and LEDs store only 0 or 1; any non-zero starting value becomes 1.
      c.number = d.value != 0.0 ? 1.0 : 0.0;
      break;
    case ControlKind::TextMessage:
    case ControlKind::Hyperlink:
      // Text messages and hyperlinks show their text as the label, which is also where get_value
      // and set_value read and write it, so a missing text keeps the label given.
      if (d.text) c.label = d.text;
      break;
    case ControlKind::String: c.text = d.text ? d.text : ""; break;
    // Goes through box_assign so the line-end count and the size trim apply from the start.
    case ControlKind::TextBox: box_assign(c, d.text ? d.text : ""); break;
    case ControlKind::Ring:
      for (const auto& i : d.items) c.items.push_back(ListItem{i.label ? i.label : "", i.number, i.text ? i.text : ""});
      // The starting value is cut to an int and clamped to a valid index. Example: value 7.9 with
      // three items gives 7, clamped to 2; with no items the index is -1.
      c.ring_index = c.items.empty() ? -1 : std::clamp(static_cast<int>(d.value), 0, static_cast<int>(c.items.size()) - 1);
      break;
    case ControlKind::Table:
      c.table = std::make_unique<Table>();
      if (d.table) fill_table(*c.table, *d.table);
      break;
    case ControlKind::Graph: {
      c.graph = std::make_unique<Graph>();
      // With no graph definition, a default-built GraphDef gives the three axes their default
      // names, scaling and ranges.
      GraphDef g = d.graph ? *d.graph : GraphDef{};
      // Axis order in the graph is x, left y, right y.
      const AxisDef* defs[3] = {&g.x, &g.left_y, &g.right_y};
      for (int i = 0; i < 3; ++i)
        c.graph->axes[i] = AxisState{defs[i]->name ? defs[i]->name : "", defs[i]->scaling, defs[i]->min, defs[i]->max};
      c.graph->right_visible = g.right_y_visible;
      break;
    }
    default:
      break;
  }
  return c;
}

// A panel counts as shown only if it and every ancestor reachable through find_panel are visible.
// The walk stops at parent 0 or at a parent that no longer exists.
bool effectively_visible(const Panel& p) {
  const Panel* cur = &p;
  while (cur) {
    if (!cur->visible) return false;
    cur = find_panel(cur->parent);
  }
  return true;
}

// Each activation takes the next value of a shared counter, so a larger activation means more
// recently made active; hide_panel and top_level_panels rank panels by it.
void set_active_panel_internal(int handle) {
  Model& m = model();
  Panel* p = find_panel(handle);
  if (!p) return;
  m.active_panel = handle;
  p->activation = ++m.activations;
}

// Integer controls print with no decimals; others print with the control's precision. Example:
// precision 2 and 3.14159 gives "3.14". snprintf truncates anything past the 64-byte buffer.
std::string format_number(const Control& c) {
  char buf[64];
  if (c.type == DataType::Int)
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(c.number));
  else
    std::snprintf(buf, sizeof buf, "%.*f", c.precision, c.number);
  return buf;
}

}  // namespace detail

using namespace detail;

// Any code not listed, including codes from elsewhere, gives "Unknown status" rather than null, so
// the result can always be printed.
const char* status_text(int status) {
  switch (status) {
    case kOk: return "Success";
    case kErrInvalidArgument: return "Invalid argument";
    case kErrInvalidPanel: return "The panel handle is invalid";
    case kErrInvalidControl: return "The control does not exist";
    case kErrInvalidAttribute: return "The attribute does not suit this object";
    case kErrWrongType: return "The value type does not suit the control";
    case kErrNotForKind: return "The operation does not suit the control kind";
    case kErrIndexOutOfRange: return "Index out of range";
    case kErrInvalidMenuBar: return "The menu bar handle is invalid";
    case kErrInvalidMenuItem: return "The menu item does not exist";
    case kErrInvalidTabControl: return "The tab control does not exist";
    case kErrNotAPage: return "The panel is not a page of the tab control";
    case kErrInvalidPlot: return "The plot does not exist";
    case kErrNoView: return "No view is installed";
    case kErrFileWrite: return "File write error";
    case kErrResourceNotFound: return "Resource not found in the panel file";
    case kErrBadDefinition: return "The panel file definition is invalid";
    case kErrNoSuchFont: return "No such font";
    case kErrPrintFailed: return "Printing error";
    case kErrFileNotFound: return "Panel file not found";
    case kErrPrinterNotFound: return "Printer not found";
    case kPrintCancelled: return "Print cancelled";
    default: return "Unknown status";
  }
}

// ---- Callback names ---------------------------------------------------------------------

void register_callback(std::string_view name, ControlCallback cb) {
  // A later registration under the same name replaces the earlier one. Panel, control and menu
  // callbacks live in separate maps, so one name can be used in each.
  model().control_callbacks[std::string(name)] = cb;
}
void register_callback(std::string_view name, PanelCallback cb) { model().panel_callbacks[std::string(name)] = cb; }
void register_callback(std::string_view name, MenuCallback cb) { model().menu_callbacks[std::string(name)] = cb; }

// Lists callback names taken from definitions that have neither an installed function nor a
// registered function of the matching type. The set removes duplicates and sorts the names.
std::vector<std::string> unresolved_callbacks() {
  Model& m = model();
  std::set<std::string> names;
  for (auto& [h, p] : m.panels) {
    if (!p->callback && !p->callback_name.empty() && !m.panel_callbacks.count(p->callback_name))
      names.insert(p->callback_name);
    for (auto& c : p->controls)
      if (!c.callback && !c.callback_name.empty() && !m.control_callbacks.count(c.callback_name))
        names.insert(c.callback_name);
  }
  for (auto& [h, bar] : m.menu_bars)
    for (auto& i : bar.items)
      if (!i.callback && !i.callback_name.empty() && !m.menu_callbacks.count(i.callback_name))
        names.insert(i.callback_name);
  return {names.begin(), names.end()};
}

// Installing a function directly clears the name, so the control no longer appears in
// unresolved_callbacks.
int install_ctrl_callback(int panel, int control, ControlCallback cb, void* data) {
  int st;
  Control* c = find_control(panel, control, st);
  if (!c) return st;
  c->callback = cb;
  c->callback_name.clear();
  c->callback_data = data;
  return kOk;
}

int install_panel_callback(int panel, PanelCallback cb, void* data) {
  Panel* p = find_panel(panel);
  if (!p) return kErrInvalidPanel;
  p->callback = cb;
  p->callback_name.clear();
  p->callback_data = data;
  return kOk;
}

// ---- Panel files ------------------------------------------------------------------------

static std::string lower_base_name(std::string_view path) {
  // Keeps only the part after the last '/' or '\\' and lowercases ASCII letters only, so lookups
  // ignore directory and letter case. Example: "a/B.Txt" gives "b.txt".
  const auto cut = path.find_last_of("/\\");
  if (cut != std::string_view::npos) path.remove_prefix(cut + 1);
  std::string out(path);
  for (char& ch : out)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return out;
}

// Menu IDs count from 2 in display order; an item below the bar that opens a submenu is
// followed by the submenu's own ID.
static bool menu_numbering_ok(const MenuBarDef& bar) {
  // Walks the items in display order, checking that ids run on from 2, that the first item is at
  // level 0, that no level is negative, and that no item goes more than one level deeper than the
  // one before. Example: levels 0, 1, 1, 2, 0 need ids 2, 3, 4, 6, 7; the third item, at level 1,
  // opens a deeper level, so one id is skipped after it.
  int next = 2;
  const auto& items = bar.items;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MenuItemDef& it = items[i];
    if (it.id != next++) return false;
    if (i == 0 && it.level != 0) return false;
    if (it.level < 0) return false;
    if (i + 1 < items.size()) {
      const int nl = items[i + 1].level;
      if (nl > it.level + 1) return false;
      // The extra step happens only when an item at level 1 or deeper is followed by a deeper
      // item. Going from the bar's level 0 to level 1 uses no extra id.
      if (nl > it.level && it.level >= 1) ++next;
    }
  }
  return true;
}

// Checks a whole panel file before it is registered. Panel ids must be positive and unique in the
// file, control ids must run from 1 to 100000 and be unique within their panel, table cells must
// lie inside their one-based rows and columns, and menu bars need unique positive ids with valid
// numbering.
static bool file_ok(const PanelFile& f) {
  std::set<int> panel_ids;
  for (const PanelDef& p : f.panels) {
    if (p.id <= 0 || !panel_ids.insert(p.id).second) return false;
    std::set<int> ids;
    for (const ControlDef& c : p.controls) {
      // The upper bound also limits how large Panel::add can grow index_by_id, since that table is
      // sized to the largest id.
      if (c.id <= 0 || c.id > 100000 || !ids.insert(c.id).second) return false;
      if (c.kind == ControlKind::Table && c.table) {
        for (const CellDef& cell : c.table->cells)
          if (cell.row < 1 || cell.row > c.table->rows || cell.column < 1 || cell.column > c.table->columns) return false;
      }
    }
  }
  std::set<int> bar_ids;
  for (const MenuBarDef& b : f.menu_bars)
    if (b.id <= 0 || !bar_ids.insert(b.id).second || !menu_numbering_ok(b)) return false;
  return true;
}

int register_panel_file(const PanelFile& file) {
  // A file with a null or empty name is refused along with an invalid one, because its name is the
  // only key for finding it.
  if (!file.name || !*file.name || !file_ok(file)) return kErrBadDefinition;
  auto& files = model().files;
  const std::string key = lower_base_name(file.name);
  // A file whose base name, ignoring case, matches one already registered replaces that entry in
  // place, so order is kept and there are no duplicates.
  for (auto& f : files)
    if (lower_base_name(f->name) == key) {
      f = &file;
      return kOk;
    }
  // Only the address is kept, so the PanelFile must stay alive for as long as panels can be loaded
  // from it or refer to its definitions.
  files.push_back(&file);
  return kOk;
}

// Same base-name, case-insensitive match as registration, so a path with any directory finds the
// file.
const PanelFile* find_panel_file(std::string_view name) {
  const std::string key = lower_base_name(name);
  for (auto* f : model().files)
    if (lower_base_name(f->name) == key) return f;
  return nullptr;
}

// ---- Panels -----------------------------------------------------------------------------

int load_panel(int parent, std::string_view file, int resource_id) {
  // Parent 0 loads a top-level panel; any other parent must exist.
  if (parent != 0 && !find_panel(parent)) return kErrInvalidPanel;
  const PanelFile* f = find_panel_file(file);
  if (!f) return kErrFileNotFound;
  const PanelDef* def = nullptr;
  for (const PanelDef& p : f->panels)
    if (p.id == resource_id) def = &p;
  if (!def) return kErrResourceNotFound;
  Panel& p = create_panel(parent, PanelKind::Defined, def->title ? def->title : "", def->height, def->width);
  // The panel keeps a pointer into the registered file's definition, which get_panel_attribute
  // reads later for CloseBox and Modal.
  p.def = def;
  p.file = f->name;
  p.resource = def->id;
  p.constant = def->constant ? def->constant : "";
  p.top = def->top;
  p.left = def->left;
  p.callback_name = def->callback ? def->callback : "";
  p.back_color = def->back_color;
  p.controls.reserve(def->controls.size());
  // Controls are added in definition order, and that order is what panel_controls returns.
  for (const ControlDef& c : def->controls) p.add(control_from_def(c));
  // The creation notice goes out only once all controls are in place, so the driver sees the
  // finished panel.
  notify(Change::PanelCreated, p.handle);
  return p.handle;
}

bool panel_exists(int panel) { return find_panel(panel) != nullptr; }

// Tears a panel down depth first: children are discarded first, then the panel's discard callback
// runs, then every link to the panel in tabs, plots, parent, modal stack and inputs is removed
// before the panel itself is erased.
int discard_panel(int panel) {
  Model& m = model();
  Panel* p = find_panel(panel);
  if (!p) return kErrInvalidPanel;
  // The discarding flag makes a second call for the same panel, from a callback or a child, return
  // at once instead of recursing.
  if (p->discarding) return kOk;
  p->discarding = true;
  // Takes a copy because each child's discard erases it from this list while the loop runs.
  const std::vector<int> kids = p->children;
  for (int k : kids) discard_panel(k);
  deliver_panel_event(panel, kEventDiscard, 0, 0);
  // The discard callback may change the model, including removing this panel, so the pointer is
  // looked up again and not trusted.
  p = find_panel(panel);
  if (!p) return kOk;
  if (p->menu_bar) discard_menu_bar(p->menu_bar);
  // Tab controls hosted here, and this panel as a page elsewhere.
  for (auto it = m.tabs.begin(); it != m.tabs.end();) {
    if (it->second.panel == panel) {
      const int id = it->first;
      it = m.tabs.erase(it);
      notify(Change::Tab, id);
    } else {
      ++it;
    }
  }
  if (p->page_of) tab_remove_page(p->page_of, panel);
  for (auto it = m.plot_owner.begin(); it != m.plot_owner.end();)
    it = it->second == panel ? m.plot_owner.erase(it) : std::next(it);
  if (Panel* par = find_panel(p->parent)) std::erase(par->children, panel);
  std::erase(m.modal_stack, panel);
  // Menu and tab inputs for this panel are kept; all its other inputs go.
  std::erase_if(m.inputs, [&](const Input& in) { return in.panel == panel && in.kind != Input::Kind::Menu &&
                                                        in.kind != Input::Kind::Tab; });
  // Read before the erase, because erasing destroys the Panel that p points to.
  const bool was_active = m.active_panel == panel;
  m.panels.erase(panel);
  if (was_active) {
    m.active_panel = 0;
    auto tops = top_level_panels();
    // top_level_panels is sorted by activation, so the last entry is the most recently active
    // visible top-level panel. With none left, the active panel stays 0.
    if (!tops.empty()) m.active_panel = tops.back();
  }
  notify(Change::PanelDiscarded, panel);
  return kOk;
}

// Showing a panel also makes it the active panel and raises its activation number.
int display_panel(int panel) {
  Panel* p = find_panel(panel);
  if (!p) return kErrInvalidPanel;
  p->visible = true;
  set_active_panel_internal(panel);
  notify(Change::Panel, panel);
  return kOk;
}

int hide_panel(int panel) {
  Model& m = model();
  Panel* p = find_panel(panel);
  if (!p) return kErrInvalidPanel;
  p->visible = false;
  // When the active panel is hidden, the panel that takes over is the one shown with the highest
  // activation. Because the test is >=, ties go to the later panel in map order, and a panel never
  // activated, with 0, can still be chosen.
  if (m.active_panel == panel) {
    m.active_panel = 0;
    std::uint64_t best = 0;
    for (auto& [h, q] : m.panels)
      if (h != panel && effectively_visible(*q) && q->activation >= best) {
        best = q->activation;
        m.active_panel = h;
      }
  }
  notify(Change::Panel, panel);
  return kOk;
}

// Example: outer 600 and inner 200 give 200. Integer division rounds toward zero, and the result
// is negative when inner is larger.
static int centred(int outer, int inner) { return (outer - inner) / 2; }

int set_panel_attribute(int panel, PanelAttr attr, int value) {
  Model& m = model();
  Panel* p = find_panel(panel);
  if (!p) return kErrInvalidPanel;
  const Panel* par = find_panel(p->parent);
  switch (attr) {
    case PanelAttr::Top:
      // kAutoCenter centres within the parent, or within the screen for a panel with no existing
      // parent, using the panel's current height; set the size first if it is about to change.
      p->top = value == kAutoCenter ? centred(par ? par->height : m.screen_height, p->height) : value;
      break;
    case PanelAttr::Left:
      p->left = value == kAutoCenter ? centred(par ? par->width : m.screen_width, p->width) : value;
      break;
    case PanelAttr::Height:
      if (value < 0) return kErrInvalidArgument;
      p->height = value;
      break;
    case PanelAttr::Width:
      if (value < 0) return kErrInvalidArgument;
      p->width = value;
      break;
    case PanelAttr::Visible:
      // Visibility goes through display_panel or hide_panel so that the active panel is updated;
      // those functions send their own notice.
      return value ? display_panel(panel) : hide_panel(panel);
    case PanelAttr::Dimmed:
      p->dimmed = value != 0;
      // Dimming a panel also tells the pages below it, since their shown dimming depends on it.
      notify_pages_below(panel);
      break;
    case PanelAttr::BackColor: p->back_color = value; break;
    // Delegates fully, including its check that the control exists.
    case PanelAttr::ActiveControl: return set_active_ctrl(panel, value);
    default: return kErrInvalidAttribute;
  }
  notify(Change::Panel, panel);
  return kOk;
}

int set_panel_attribute(int panel, PanelAttr attr, std::string_view value) {
  Panel* p = find_panel(panel);
  if (!p) return kErrInvalidPanel;
  if (attr != PanelAttr::Title) return kErrInvalidAttribute;
  p->title = value;
  notify(Change::Panel, panel);
  return kOk;
}

int get_panel_attribute(int panel, PanelAttr attr, int& value) {
  Panel* p = find_panel(panel);
  if (!p) return kErrInvalidPanel;
  switch (attr) {
    case PanelAttr::Top: value = p->top; break;
    case PanelAttr::Left: value = p->left; break;
    case PanelAttr::Height: value = p->height; break;
    case PanelAttr::Width: value = p->width; break;
    case PanelAttr::Visible: value = p->visible ? 1 : 0; break;
    case PanelAttr::Dimmed: value = p->dimmed ? 1 : 0; break;
    // ShownDimmed is read only; it is worked out by shown_dimmed instead of being a stored flag
    // like Dimmed.
    case PanelAttr::ShownDimmed: value = shown_dimmed(*p) ? 1 : 0; break;
    case PanelAttr::BackColor: value = p->back_color; break;
    case PanelAttr::ActiveControl: value = p->active_control; break;
    case PanelAttr::Parent: value = p->parent; break;
    case PanelAttr::ResourceId: value = p->resource; break;
    // Panels not built from a definition report 0 for CloseBox and Modal.
    case PanelAttr::CloseBox: value = p->def && p->def->close_box ? 1 : 0; break;
    case PanelAttr::Modal: value = p->def && p->def->modal ? 1 : 0; break;
    default: return kErrInvalidAttribute;
  }
  return kOk;
}

int get_panel_attribute(int panel, PanelAttr attr, std::string& value) {
  Panel* p = find_panel(panel);
  if (!p) return kErrInvalidPanel;
  switch (attr) {
    case PanelAttr::Title: value = p->title; break;
    case PanelAttr::Constant: value = p->constant; break;
    case PanelAttr::FileName: value = p->file; break;
    default: return kErrInvalidAttribute;
  }
  return kOk;
}

// A negative status from setting the top stops before the left is set; the check is st < 0, not st
// != kOk.
int set_panel_position(int panel, int top, int left) {
  int st = set_panel_attribute(panel, PanelAttr::Top, top);
  return st < 0 ? st : set_panel_attribute(panel, PanelAttr::Left, left);
}

// Height is set before width, so a negative height leaves both unchanged, while a bad width leaves
// the new height in place.
int set_panel_size(int panel, int height, int width) {
  int st = set_panel_attribute(panel, PanelAttr::Height, height);
  return st < 0 ? st : set_panel_attribute(panel, PanelAttr::Width, width);
}

int get_active_panel() { return model().active_panel; }

int set_active_panel(int panel) {
  if (!find_panel(panel)) return kErrInvalidPanel;
  set_active_panel_internal(panel);
  notify(Change::Panel, panel);
  return kOk;
}

// Only visible panels with parent 0 are listed, oldest activation first, so the last entry is the
// most recently active.
std::vector<int> top_level_panels() {
  std::vector<std::pair<std::uint64_t, int>> v;
  for (auto& [h, p] : model().panels)
    if (p->parent == 0 && p->visible) v.emplace_back(p->activation, h);
  std::sort(v.begin(), v.end());
  std::vector<int> out;
  for (auto& e : v) out.push_back(e.second);
  return out;
}

std::vector<int> child_panels(int panel) {
  Panel* p = find_panel(panel);
  return p ? p->children : std::vector<int>{};
}

// Sizes are kept at 1 or more, so centring against the screen always has a positive outer size.
void set_screen_size(int width, int height) {
  model().screen_width = std::max(width, 1);
  model().screen_height = std::max(height, 1);
}

void get_screen_size(int& width, int& height) {
  width = model().screen_width;
  height = model().screen_height;
}

// Every panel reports the one screen height the model holds.
int get_monitor_height(int panel, int& height) {
  if (!find_panel(panel)) return kErrInvalidPanel;
  height = model().screen_height;
  return kOk;
}

// ---- Control attributes -----------------------------------------------------------------

static bool numeric_kind(ControlKind k) { return k == ControlKind::Numeric; }
// Progress bars hold a number but are not numeric controls: they skip coerce and the Precision,
// MinValue and MaxValue attributes.
static bool number_valued(ControlKind k) {
  return k == ControlKind::Numeric || k == ControlKind::ToggleButton || k == ControlKind::CheckBox ||
         k == ControlKind::Led || k == ControlKind::ProgressBar;
}
static bool text_valued(ControlKind k) {
  return k == ControlKind::String || k == ControlKind::TextBox || k == ControlKind::TextMessage ||
         k == ControlKind::Hyperlink;
}
// For these kinds the label is the value, so set_value and get_value with text read and write the
// label.
static bool labels_are_text(ControlKind k) { return k == ControlKind::TextMessage || k == ControlKind::Hyperlink; }

static std::size_t count_line_ends(std::string_view text) {
  // memchr goes through a long text many bytes at a time; std::count goes byte by byte.
  std::size_t n = 0;
  if (text.empty()) return n;
  for (const char *p = text.data(), *end = p + text.size();
       (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) != nullptr; ++p)
    ++n;
  return n;
}

// Over the bound, the oldest whole lines go, down to seven eighths of it: a box that
// grows by a line at a time is then moved once in many appends, not at every one.
static void trim_text_box(Control& c) {
  // Example with a limit of 800 bytes and 900 bytes of text: cut starts at 900 minus 700 = 200 and
  // moves to just past the next newline at or after byte 200. With no newline there, the cut falls
  // mid-line at 200.
  if (c.text.size() <= kTextBoxLimit) return;
  std::size_t cut = c.text.size() - (kTextBoxLimit - kTextBoxLimit / 8);
  const auto nl = c.text.find('\n', cut);
  cut = nl == std::string::npos ? cut : nl + 1;
  box_erase(c, 0, cut);
}

// Replaces all text, recounts line ends and counts one replacement, so a reader following the box
// by offsets knows to start over.
void detail::box_assign(Control& c, std::string_view text) {
  c.text = text;
  c.line_ends = count_line_ends(c.text);
  ++c.text_replaced;
  trim_text_box(c);
}

// Counts line ends only in the new piece, so a long box costs no recount on each append.
void detail::box_append(Control& c, std::string_view text) {
  c.text.append(text);
  c.line_ends += count_line_ends(text);
  trim_text_box(c);
}

// Removing from the front adds the bytes removed to text_dropped; removing anywhere else counts as
// a replacement. A reader can then shift offsets it holds by the growth of text_dropped while
// text_replaced is unchanged.
void detail::box_erase(Control& c, std::size_t from, std::size_t to) {
  to = std::min(to, c.text.size());
  if (from >= to) return;
  // The count is taken before the erase, while the bytes are still there.
  c.line_ends -= count_line_ends(std::string_view(c.text).substr(from, to - from));
  c.text.erase(from, to - from);
  if (from == 0)
    c.text_dropped += to;
  else
    ++c.text_replaced;
}

// Sets one integer attribute after checking that it suits the control's kind. Every success
// notifies the driver, except an AutoScroll value that is already set.
int set_attribute(int panel, int control, CtrlAttr attr, int value) {
  int st;
  Control* c = find_control(panel, control, st);
  if (!c) return st;
  switch (attr) {
    case CtrlAttr::Visible: c->visible = value != 0; break;
    case CtrlAttr::Dimmed: c->dimmed = value != 0; break;
    case CtrlAttr::Top: c->top = value; break;
    case CtrlAttr::Left: c->left = value; break;
    case CtrlAttr::Height:
      if (value < 0) return kErrInvalidArgument;
      c->height = value;
      break;
    case CtrlAttr::Width:
      if (value < 0) return kErrInvalidArgument;
      c->width = value;
      break;
    case CtrlAttr::TextColor: c->text_color = value; break;
    case CtrlAttr::BackColor: c->back_color = value; break;
    case CtrlAttr::OnColor: c->on_color = value; break;
    // A negative point size is stored as 0, not refused.
    case CtrlAttr::TextPointSize: c->point_size = std::max(value, 0); break;
    case CtrlAttr::TextBold: c->bold = value != 0; break;
    case CtrlAttr::Precision:
      if (!numeric_kind(c->kind)) return kErrInvalidAttribute;
      if (value < 0 || value > 15) return kErrInvalidArgument;
      c->precision = value;
      break;
    case CtrlAttr::MaxLength:
      if (c->kind != ControlKind::String) return kErrInvalidAttribute;
      // A negative maximum length is stored as 0 rather than refused.
      c->max_length = std::max(value, 0);
      break;
    case CtrlAttr::ShortcutKey: c->shortcut = value; break;
    case CtrlAttr::Indicator: c->indicator = value != 0; break;
    case CtrlAttr::WrapLines:
      if (c->kind != ControlKind::TextBox) return kErrInvalidAttribute;
      c->wrap_lines = value != 0;
      break;
    case CtrlAttr::AutoScroll:
      if (c->kind != ControlKind::TextBox) return kErrInvalidAttribute;
      if (c->auto_scroll == (value != 0)) return kOk;  // set with every line the acquisition shows
      c->auto_scroll = value != 0;
      break;
    case CtrlAttr::TextStyle: c->text_style = value; break;
    case CtrlAttr::TableSetting1523:
      if (c->kind != ControlKind::Table) return kErrInvalidAttribute;
      c->setting1523 = value;
      break;
    case CtrlAttr::TableSetting1524:
      if (c->kind != ControlKind::Table) return kErrInvalidAttribute;
      c->setting1524 = value;
      break;
    case CtrlAttr::MinValue:
    case CtrlAttr::MaxValue:
      // The range bounds go through the double overload, which checks min against max and coerces
      // the current value again.
      return set_attribute(panel, control, attr, static_cast<double>(value));
    default: return kErrInvalidAttribute;
  }
  notify(Change::Control, panel, control);
  return kOk;
}

// Only MinValue and MaxValue are handled as doubles; every other attribute is rounded to the
// nearest int and passed to the int overload, so the two overloads never pass the same attribute
// back and forth.
int set_attribute(int panel, int control, CtrlAttr attr, double value) {
  int st;
  Control* c = find_control(panel, control, st);
  if (!c) return st;
  if (attr != CtrlAttr::MinValue && attr != CtrlAttr::MaxValue) {
    // Infinite values and NaN are refused before lround, since neither has an int to round to.
    if (!std::isfinite(value)) return kErrInvalidArgument;
    return set_attribute(panel, control, attr, static_cast<int>(std::lround(value)));
  }
  if (!numeric_kind(c->kind)) return kErrInvalidAttribute;
  if (std::isnan(value)) return kErrInvalidArgument;
  if (attr == CtrlAttr::MinValue) {
    // Each bound must stay on its own side of the other, so to widen a range to lower values set
    // MinValue first, and to raise it set MaxValue first. Example: range 0 to 10, setting MinValue
    // 20 is refused, but MaxValue 30 then MinValue 20 works.
    if (value > c->max) return kErrInvalidArgument;
    c->min = value;
  } else {
    if (value < c->min) return kErrInvalidArgument;
    c->max = value;
  }
  // The stored value is coerced again so it stays inside the new range.
  c->number = coerce(*c, c->number);
  notify(Change::Control, panel, control);
  return kOk;
}

int set_attribute(int panel, int control, CtrlAttr attr, std::string_view value) {
  int st;
  Control* c = find_control(panel, control, st);
  if (!c) return st;
  switch (attr) {
    case CtrlAttr::LabelText: c->label = value; break;
    case CtrlAttr::TextFont: c->font = value; break;
    case CtrlAttr::HyperlinkUrl:
      if (c->kind != ControlKind::Hyperlink) return kErrInvalidAttribute;
      c->url = value;
      break;
    default: return kErrInvalidAttribute;
  }
  notify(Change::Control, panel, control);
  return kOk;
}

// A null C string is taken as empty.
int set_attribute(int panel, int control, CtrlAttr attr, const char* value) {
  return set_attribute(panel, control, attr, std::string_view(value ? value : ""));
}

// Reads one integer attribute. Bool fields come out as 0 or 1, and Kind and DataType come out as
// the enum's integer value.
int get_attribute(int panel, int control, CtrlAttr attr, int& value) {
  int st;
  Control* c = find_control(panel, control, st);
  if (!c) return st;
  switch (attr) {
    case CtrlAttr::Visible: value = c->visible; break;
    case CtrlAttr::Dimmed: value = c->dimmed; break;
    case CtrlAttr::Top: value = c->top; break;
    case CtrlAttr::Left: value = c->left; break;
    case CtrlAttr::Height: value = c->height; break;
    case CtrlAttr::Width: value = c->width; break;
    case CtrlAttr::TextColor: value = c->text_color; break;
    case CtrlAttr::BackColor: value = c->back_color; break;
    case CtrlAttr::OnColor: value = c->on_color; break;
    case CtrlAttr::TextPointSize: value = c->point_size; break;
    case CtrlAttr::TextBold: value = c->bold; break;
    case CtrlAttr::Precision:
      if (!numeric_kind(c->kind)) return kErrInvalidAttribute;
      value = c->precision;
      break;
    // Unlike the setter, this read works for any kind and returns whatever value is stored.
    case CtrlAttr::MaxLength: value = c->max_length; break;
    case CtrlAttr::ShortcutKey: value = c->shortcut; break;
    case CtrlAttr::Kind: value = static_cast<int>(c->kind); break;
    case CtrlAttr::DataType: value = static_cast<int>(c->type); break;
    case CtrlAttr::Indicator: value = c->indicator; break;
    case CtrlAttr::WrapLines:
      if (c->kind != ControlKind::TextBox) return kErrInvalidAttribute;
      value = c->wrap_lines;
      break;
    case CtrlAttr::AutoScroll:
      if (c->kind != ControlKind::TextBox) return kErrInvalidAttribute;
      value = c->auto_scroll;
      break;
    case CtrlAttr::TextStyle: value = c->text_style; break;
    case CtrlAttr::TableSetting1523:
      if (c->kind != ControlKind::Table) return kErrInvalidAttribute;
      value = c->setting1523;
      break;
    case CtrlAttr::TableSetting1524:
      if (c->kind != ControlKind::Table) return kErrInvalidAttribute;
      value = c->setting1524;
      break;
    default: return kErrInvalidAttribute;
  }
  return kOk;
}

// Only the range bounds are read as doubles; any other attribute is read through the int overload
// and widened.
int get_attribute(int panel, int control, CtrlAttr attr, double& value) {
  int st;
  Control* c = find_control(panel, control, st);
  if (!c) return st;
  if (attr == CtrlAttr::MinValue || attr == CtrlAttr::MaxValue) {
    if (!numeric_kind(c->kind)) return kErrInvalidAttribute;
    value = attr == CtrlAttr::MinValue ? c->min : c->max;
    return kOk;
  }
  int i = 0;
  st = get_attribute(panel, control, attr, i);
  if (st == kOk) value = i;
  return st;
}

int get_attribute(int panel, int control, CtrlAttr attr, std::string& value) {
  int st;
  Control* c = find_control(panel, control, st);
  if (!c) return st;
  switch (attr) {
    case CtrlAttr::LabelText: value = c->label; break;
    case CtrlAttr::TextFont: value = c->font; break;
    case CtrlAttr::HyperlinkUrl: value = c->url; break;
    case CtrlAttr::Constant: value = c->constant; break;
    default: return kErrInvalidAttribute;
  }
  return kOk;
}

// ---- Values -----------------------------------------------------------------------------

static int select_ring_number(Control& c, double v) {
  if (c.type == DataType::String) return kErrWrongType;
  for (std::size_t i = 0; i < c.items.size(); ++i)
    if (c.items[i].number == v) {
      c.ring_index = static_cast<int>(i);
      return kOk;
    }
  return kErrIndexOutOfRange;
}

// Sends a number to a control according to its kind. Rings select by item number, numeric controls
// coerce, progress bars clamp to 0 through 100, and toggles store 0 or 1.
static int set_number(int panel, int control, double v) {
  int st;
  Control* c = find_control(panel, control, st);
  if (!c) return st;
  if (c->kind == ControlKind::Ring) {
    st = select_ring_number(*c, v);
  } else if (c->kind == ControlKind::Numeric) {
    c->number = coerce(*c, v);
  } else if (number_valued(c->kind)) {
    // Example: a progress bar given 130 stores 100; a check box given 0.2 stores 1.
    c->number = c->kind == ControlKind::ProgressBar ? std::clamp(v, 0.0, 100.0) : (v != 0.0 ? 1.0 : 0.0);
  } else {
    // The error tells a text control, which should be given a string, apart from a kind that takes
    // no value.
    return text_valued(c->kind) ? kErrWrongType : kErrNotForKind;
  }
  // A ring with no item matching the number keeps its selection, returns out of range and sends no
  // notice.
  if (st == kOk) notify(Change::Control, panel, control);
  return st;
}

int set_value(int panel, int control, int value) { return set_number(panel, control, value); }
int set_value(int panel, int control, double value) { return set_number(panel, control, value); }

// Sends text to a control. A text-valued ring selects the first item whose value text matches,
// text messages and hyperlinks take it as their label, text boxes replace their contents, and
// string controls store it as given.
int set_value(int panel, int control, std::string_view value) {
  int st;
  Control* c = find_control(panel, control, st);
  if (!c) return st;
  if (c->kind == ControlKind::Ring) {
    if (c->type != DataType::String) return kErrWrongType;
    st = kErrIndexOutOfRange;
    for (std::size_t i = 0; i < c->items.size(); ++i)
      if (c->items[i].text == value) {
        c->ring_index = static_cast<int>(i);
        st = kOk;
        break;
      }
    if (st != kOk) return st;
  } else if (labels_are_text(c->kind)) {
    c->label = value;
  } else if (c->kind == ControlKind::TextBox) {
    box_assign(*c, value);
  } else if (c->kind == ControlKind::String) {
    // max_length is not applied here; the text is stored whatever its length.
    c->text = value;
  } else {
    return number_valued(c->kind) ? kErrWrongType : kErrNotForKind;
  }
  notify(Change::Control, panel, control);
  return kOk;
}

int set_value(int panel, int control, const char* value) {
  return set_value(panel, control, std::string_view(value ? value : ""));
}

// Reads a number from a ring's selected item or from a number-valued control. A ring with no
// selection, index -1, gives out of range.
static int get_number(int panel, int control, double& out) {
  int st;
  Control* c = find_control(panel, control, st);
  if (!c) return st;
  if (c->kind == ControlKind::Ring) {
    if (c->type == DataType::String) return kErrWrongType;
    if (c->ring_index < 0) return kErrIndexOutOfRange;
    out = c->items[c->ring_index].number;
    return kOk;
  }
  if (!number_valued(c->kind)) return text_valued(c->kind) ? kErrWrongType : kErrNotForKind;
  out = c->number;
  return kOk;
}

int get_value(int panel, int control, int& value) {
  double d = 0.0;
  const int st = get_number(panel, control, d);
  // Clamps to int range before rounding so huge values do not overflow. Example: 2.5 gives 3 and
  // -2.5 gives -3, since lround rounds halves away from zero.
  if (st == kOk) value = static_cast<int>(std::lround(std::clamp(d, -2147483648.0, 2147483647.0)));
  return st;
}

int get_value(int panel, int control, double& value) { return get_number(panel, control, value); }

int get_value(int panel, int control, std::string& value) {
  int st;
  Control* c = find_control(panel, control, st);
  if (!c) return st;
  if (c->kind == ControlKind::Ring) {
    if (c->type != DataType::String) return kErrWrongType;
    if (c->ring_index < 0) return kErrIndexOutOfRange;
    value = c->items[c->ring_index].text;
    return kOk;
  }
  if (labels_are_text(c->kind)) {
    value = c->label;
    return kOk;
  }
  if (c->kind == ControlKind::String || c->kind == ControlKind::TextBox) {
    value = c->text;
    return kOk;
  }
  return number_valued(c->kind) ? kErrWrongType : kErrNotForKind;
}

// Copies at most size minus 1 bytes and always ends the buffer with a terminator, cutting longer
// text without an error. Example: "hello" into a buffer of 4 gives "hel".
static int copy_bounded(const std::string& s, char* buffer, std::size_t size) {
  if (!buffer || size == 0) return kErrInvalidArgument;
  const std::size_t n = std::min(s.size(), size - 1);
  std::memcpy(buffer, s.data(), n);
  buffer[n] = '\0';
  return kOk;
}

int get_value(int panel, int control, char* buffer, std::size_t size) {
  // The buffer is checked before the lookup, so a bad buffer is reported even for a missing
  // control.
  if (!buffer || size == 0) return kErrInvalidArgument;
  std::string s;
  const int st = get_value(panel, control, s);
  if (st != kOk) return st;
  return copy_bounded(s, buffer, size);
}

// Gives the text a control shows, not its stored value: a ring shows its label, and a progress bar
// shows the truncated whole percent, for example 42.9 as "42%". Any other kind shows its label.
int get_display_text(int panel, int control, std::string& text) {
  int st;
  Control* c = find_control(panel, control, st);
  if (!c) return st;
  switch (c->kind) {
    case ControlKind::Numeric: text = format_number(*c); break;
    case ControlKind::Ring: text = c->ring_index >= 0 ? c->items[c->ring_index].label : ""; break;
    case ControlKind::ToggleButton:
    case ControlKind::CheckBox:
    case ControlKind::Led: text = c->number != 0.0 ? "1" : "0"; break;
    case ControlKind::ProgressBar: text = std::to_string(static_cast<int>(c->number)) + "%"; break;
    case ControlKind::String:
    case ControlKind::TextBox: text = c->text; break;
    default: text = c->label; break;
  }
  return kOk;
}

int set_active_ctrl(int panel, int control) {
  int st;
  Control* c = find_control(panel, control, st);
  if (!c) return st;
  // find_control has just found the panel, so this lookup cannot return null.
  find_panel(panel)->active_control = control;
  notify(Change::Panel, panel);
  return kOk;
}

// Returns either a control id or the invalid-panel code in the same int, so the caller must tell
// them apart.
int get_active_ctrl(int panel) {
  Panel* p = find_panel(panel);
  return p ? p->active_control : kErrInvalidPanel;
}

int convert_to_hyperlink(int panel, int control, std::string_view url) {
  int st;
  Control* c = find_control(panel, control, st);
  if (!c) return st;
  // Only text messages and existing hyperlinks can become links; calling again on a hyperlink just
  // replaces its URL.
  if (c->kind != ControlKind::TextMessage && c->kind != ControlKind::Hyperlink) return kErrNotForKind;
  c->kind = ControlKind::Hyperlink;
  c->url = url;
  notify(Change::Control, panel, control);
  return kOk;
}

std::vector<int> panel_controls(int panel) {
  std::vector<int> out;
  if (Panel* p = find_panel(panel))
    for (auto& c : p->controls) out.push_back(c.id);
  return out;
}

// ---- Rings ------------------------------------------------------------------------------

static Control* ring(int panel, int control, int& st) {
  Control* c = find_control(panel, control, st);
  if (c && c->kind != ControlKind::Ring) {
    st = kErrNotForKind;
    return nullptr;
  }
  return c;
}

// An index of -1 appends. The selection follows its item when an item is inserted at or before it,
// and an empty ring gets its first selection. Example: items a, b, c with b selected at 1;
// inserting at 1 moves the selection to 2, still on b.
static int insert_item(int panel, int control, int index, std::string_view label, ListItem item, bool text) {
  int st;
  Control* c = ring(panel, control, st);
  if (!c) return st;
  // The item kind must match the ring: text items only go into String rings and numbers only into
  // others.
  if ((c->type == DataType::String) != text) return kErrWrongType;
  const int n = static_cast<int>(c->items.size());
  if (index == -1) index = n;
  if (index < 0 || index > n) return kErrIndexOutOfRange;
  item.label = label;
  c->items.insert(c->items.begin() + index, std::move(item));
  if (c->ring_index < 0) c->ring_index = 0;
  else if (index <= c->ring_index && n > 0) ++c->ring_index;
  notify(Change::Control, panel, control);
  return kOk;
}

int insert_list_item(int panel, int control, int index, std::string_view label, int value) {
  return insert_item(panel, control, index, label, ListItem{{}, static_cast<double>(value), {}}, false);
}
int insert_list_item(int panel, int control, int index, std::string_view label, double value) {
  return insert_item(panel, control, index, label, ListItem{{}, value, {}}, false);
}
int insert_list_item(int panel, int control, int index, std::string_view label, std::string_view value) {
  return insert_item(panel, control, index, label, ListItem{{}, 0.0, std::string(value)}, true);
}
int insert_list_item(int panel, int control, int index, std::string_view label, const char* value) {
  return insert_list_item(panel, control, index, label, std::string_view(value ? value : ""));
}

// Count -1, or a count that runs past the end, deletes through the last item; an index equal to
// the size is accepted only with count 0 or -1. If the selection was removed, it moves to the
// first surviving item at the cut, or to the new last item. Example: five items, delete 2 from 1.
// A selection at 4 becomes 2, and one at 2 becomes 1.
int delete_list_items(int panel, int control, int index, int count) {
  int st;
  Control* c = ring(panel, control, st);
  if (!c) return st;
  const int n = static_cast<int>(c->items.size());
  if (index < 0 || index > n || (index == n && count != 0 && count != -1)) return kErrIndexOutOfRange;
  if (count < 0 || index + count > n) count = n - index;
  c->items.erase(c->items.begin() + index, c->items.begin() + index + count);
  if (c->items.empty()) c->ring_index = -1;
  else if (c->ring_index >= index + count) c->ring_index -= count;
  else if (c->ring_index >= index) c->ring_index = std::min(index, static_cast<int>(c->items.size()) - 1);
  notify(Change::Control, panel, control);
  return kOk;
}

// Deleting from 0 with count -1 removes every item and leaves the selection at -1.
int clear_list(int panel, int control) { return delete_list_items(panel, control, 0, -1); }

int get_num_list_items(int panel, int control, int& count) {
  int st;
  Control* c = ring(panel, control, st);
  if (!c) return st;
  count = static_cast<int>(c->items.size());
  return kOk;
}

int get_ctrl_index(int panel, int control, int& index) {
  int st;
  Control* c = ring(panel, control, st);
  if (!c) return st;
  // Gives -1 when the ring is empty.
  index = c->ring_index;
  return kOk;
}

int set_ctrl_index(int panel, int control, int index) {
  int st;
  Control* c = ring(panel, control, st);
  if (!c) return st;
  if (index < 0 || index >= static_cast<int>(c->items.size())) return kErrIndexOutOfRange;
  c->ring_index = index;
  notify(Change::Control, panel, control);
  return kOk;
}

static const ListItem* item_at(int panel, int control, int index, int& st) {
  Control* c = ring(panel, control, st);
  if (!c) return nullptr;
  if (index < 0 || index >= static_cast<int>(c->items.size())) {
    st = kErrIndexOutOfRange;
    return nullptr;
  }
  // On success st is not a status but a flag, 1 for a text-valued ring and 0 otherwise, which the
  // callers below use to check the value type before reading.
  st = c->type == DataType::String ? 1 : 0;  // 1: text valued
  return &c->items[index];
}

int get_label_from_index(int panel, int control, int index, std::string& label) {
  int st;
  const ListItem* it = item_at(panel, control, index, st);
  if (!it) return st;
  label = it->label;
  return kOk;
}

int get_value_from_index(int panel, int control, int index, int& value) {
  int st;
  const ListItem* it = item_at(panel, control, index, st);
  if (!it) return st;
  if (st == 1) return kErrWrongType;
  // Rounds halves away from zero, with no clamp to int range, unlike get_value.
  value = static_cast<int>(std::lround(it->number));
  return kOk;
}

int get_value_from_index(int panel, int control, int index, double& value) {
  int st;
  const ListItem* it = item_at(panel, control, index, st);
  if (!it) return st;
  if (st == 1) return kErrWrongType;
  value = it->number;
  return kOk;
}

int get_value_from_index(int panel, int control, int index, std::string& value) {
  int st;
  const ListItem* it = item_at(panel, control, index, st);
  if (!it) return st;
  if (st != 1) return kErrWrongType;
  value = it->text;
  return kOk;
}

// Sets index to the first matching item, or -1 when none matches, and still returns kOk, so a
// missing value does not count as an error here. The value type is checked first.
template <typename Match>
static int index_where(int panel, int control, int& index, bool text, Match match) {
  int st;
  Control* c = ring(panel, control, st);
  if (!c) return st;
  if ((c->type == DataType::String) != text) return kErrWrongType;
  index = -1;
  for (std::size_t i = 0; i < c->items.size(); ++i)
    if (match(c->items[i])) {
      index = static_cast<int>(i);
      break;
    }
  return kOk;
}

int get_index_from_value(int panel, int control, int& index, int value) {
  // The int is widened to double and compared exactly with each stored number.
  return index_where(panel, control, index, false, [&](const ListItem& i) { return i.number == value; });
}
int get_index_from_value(int panel, int control, int& index, double value) {
  return index_where(panel, control, index, false, [&](const ListItem& i) { return i.number == value; });
}
int get_index_from_value(int panel, int control, int& index, std::string_view value) {
  return index_where(panel, control, index, true, [&](const ListItem& i) { return i.text == value; });
}

// ---- Text boxes -------------------------------------------------------------------------

static Control* text_box(int panel, int control, int& st) {
  Control* c = find_control(panel, control, st);
  if (c && c->kind != ControlKind::TextBox) {
    st = kErrNotForKind;
    return nullptr;
  }
  return c;
}

// Offset of the start of line `line` (counted from `from`, which starts a line); the text's
// size when the text has fewer lines.
static std::size_t line_start(const std::string& t, int line, std::size_t from = 0) {
  for (; line > 0 && from < t.size(); --line) {
    const auto nl = t.find('\n', from);
    if (nl == std::string::npos) return t.size();
    from = nl + 1;
  }
  return from;
}

static int line_count(const Control& c) {
  // Counts a last line without a newline as a line. Example: "a\nb" has one line end and gives 2
  // lines, "a\n" gives 1, and empty text gives 0.
  return static_cast<int>(c.line_ends) + (!c.text.empty() && c.text.back() != '\n' ? 1 : 0);
}

int append_text_box(int panel, int control, std::string_view text) {
  int st;
  Control* c = text_box(panel, control, st);
  if (!c) return st;
  // One notice per call, however many lines the text holds.
  box_append(*c, text);
  notify(Change::Control, panel, control);
  return kOk;
}

int reset_text_box(int panel, int control, std::string_view text) {
  int st;
  Control* c = text_box(panel, control, st);
  if (!c) return st;
  box_assign(*c, text);
  notify(Change::Control, panel, control);
  return kOk;
}

int get_num_text_box_lines(int panel, int control, int& lines) {
  int st;
  Control* c = text_box(panel, control, st);
  if (!c) return st;
  // Kept with the text: the live boxes ask before every append.
  lines = line_count(*c);
  return kOk;
}

int delete_text_box_lines(int panel, int control, int first_line, int count) {
  int st;
  Control* c = text_box(panel, control, st);
  if (!c) return st;
  const int n = line_count(*c);
  // A first line equal to the line count is allowed but then deletes nothing.
  if (first_line < 0 || first_line > n) return kErrIndexOutOfRange;
  if (count < 0 || first_line + count > n) count = n - first_line;
  if (count == 0) return kOk;
  const std::size_t from = line_start(c->text, first_line);
  // The end is found by counting on from the start just found, so the text is scanned only once.
  box_erase(*c, from, first_line + count == n ? c->text.size() : line_start(c->text, count, from));
  notify(Change::Control, panel, control);
  return kOk;
}

int get_text_box_line(int panel, int control, int line, std::string& text) {
  int st;
  Control* c = text_box(panel, control, st);
  if (!c) return st;
  if (line < 0 || line >= line_count(*c)) return kErrIndexOutOfRange;
  const std::size_t from = line_start(c->text, line);
  auto nl = c->text.find('\n', from);
  if (nl == std::string::npos) nl = c->text.size();
  // The line is returned without its newline.
  text = c->text.substr(from, nl - from);
  return kOk;
}

int get_text_box_marks(int panel, int control, TextBoxMarks& marks) {
  int st;
  Control* c = text_box(panel, control, st);
  if (!c) return st;
  // The size is taken at the same moment, so a caller can later ask get_text_box_tail for what
  // came after.
  marks = TextBoxMarks{c->text_replaced, c->text_dropped, c->text.size()};
  return kOk;
}

// An offset at or past the end gives empty text rather than an error.
int get_text_box_tail(int panel, int control, std::size_t from, std::string& tail) {
  int st;
  Control* c = text_box(panel, control, st);
  if (!c) return st;
  tail = from < c->text.size() ? c->text.substr(from) : std::string();
  return kOk;
}

// ---- Fonts, cursor, system attributes --------------------------------------------------

int create_meta_font(std::string_view name, std::string_view face, int point_size, bool bold, bool italic,
                     bool underline, bool strike_out) {
  // Fonts are kept by name; a second font with the same name replaces the first.
  if (name.empty() || face.empty() || point_size <= 0) return kErrInvalidArgument;
  model().fonts[std::string(name)] = FontSpec{std::string(face), point_size, bold, italic, underline, strike_out};
  return kOk;
}

bool find_meta_font(std::string_view name, FontSpec& spec) {
  auto& fonts = model().fonts;
  auto it = fonts.find(name);
  if (it == fonts.end()) return false;
  spec = it->second;
  return true;
}

// The cursor notice carries handle 0 because the cursor belongs to no panel.
void set_mouse_cursor(int cursor) {
  model().cursor = cursor;
  notify(Change::Cursor, 0);
}

int get_mouse_cursor() { return model().cursor; }

void beep() { driver().beep(); }

// Any attribute number is accepted and stored; reading one that was never set fails with invalid
// attribute.
int set_system_attribute(int attr, int value) {
  model().system_attributes[attr] = value;
  return kOk;
}

int get_system_attribute(int attr, int& value) {
  auto& a = model().system_attributes;
  auto it = a.find(attr);
  if (it == a.end()) return kErrInvalidAttribute;
  value = it->second;
  return kOk;
}

// ---- Whole model ------------------------------------------------------------------------

void reset() {
  Model& m = model();
  // The handles are collected first because discard_panel erases from the map being walked.
  std::vector<int> tops;
  for (auto& [h, p] : m.panels)
    if (p->parent == 0) tops.push_back(h);
  for (int h : tops) discard_panel(h);
  for (auto it = m.menu_bars.begin(); it != m.menu_bars.end();) {
    const int h = it->first;
    // Each bar is erased before its notice goes out, so the driver sees it already gone.
    it = m.menu_bars.erase(it);
    notify(Change::MenuBar, h);
  }
  m.tabs.clear();
  m.plot_owner.clear();
  m.fonts.clear();
  m.system_attributes.clear();
  m.inputs.clear();
  m.user_events.clear();
  m.modal_stack.clear();
  m.quit = false;
  m.quit_code = 0;
  m.sleep_policy = 2;
  m.cursor = kCursorNormal;
  m.active_panel = 0;
  m.raise_source = nullptr;
}

}  // namespace varnel::ui
