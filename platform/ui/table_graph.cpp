// Tables and graphs.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ui/model.h"

namespace varnel::ui {

using namespace detail;

// Packs a cell into the notify extra: row in the high 16 bits, column in the low 16. For example,
// column 3, row 2 gives (2 << 16) | 3 = 131075. Only the column is masked.
static int cell_extra(Cell c) { return (c.row << 16) | (c.column & 0xFFFF); }

// find_control sets st when it fails, so every null return leaves st holding the status. Callers
// return st as is.
static Table* table_of(int panel, int control, int& st) {
  Control* c = find_control(panel, control, st);
  if (!c) return nullptr;
  if (c->kind != ControlKind::Table) {
    st = kErrNotForKind;
    return nullptr;
  }
  return c->table.get();
}

// at() yields null for a cell outside the table. That case becomes kErrIndexOutOfRange; other
// failures keep table_of's status.
static CellState* cell_of(int panel, int control, Cell cell, int& st) {
  Table* t = table_of(panel, control, st);
  if (!t) return nullptr;
  CellState* s = t->at(cell);
  if (!s) st = kErrIndexOutOfRange;
  return s;
}

// A failed write returns before notify, so the view hears only of real changes.
int set_cell_value(int panel, int control, Cell cell, std::string_view text) {
  int st;
  CellState* s = cell_of(panel, control, cell, st);
  if (!s) return st;
  if (s->kind == CellKind::Ring) {
    // A ring cell selects the first item whose label matches exactly. A label not in the list
    // changes nothing.
    auto it = std::find(s->items.begin(), s->items.end(), text);
    if (it == s->items.end()) return kErrIndexOutOfRange;
    s->ring_index = static_cast<int>(it - s->items.begin());
  } else {
    s->text = text;
  }
  notify(Change::Cell, panel, control, cell_extra(cell));
  return kOk;
}

int get_cell_value(int panel, int control, Cell cell, std::string& text) {
  int st;
  CellState* s = cell_of(panel, control, cell, st);
  if (!s) return st;
  // A ring cell with nothing selected (index -1) reads back as an empty string.
  if (s->kind == CellKind::Ring)
    text = s->ring_index >= 0 ? s->items[s->ring_index] : std::string();
  else
    text = s->text;
  return kOk;
}

// Reads through the std::string overload and copies at most size - 1 bytes, always adding a
// terminator. For example, "Hello" into a 4-byte buffer gives "Hel"; a 1-byte buffer gets "".
int get_cell_value(int panel, int control, Cell cell, char* buffer, std::size_t size) {
  if (!buffer || size == 0) return kErrInvalidArgument;
  std::string s;
  const int st = get_cell_value(panel, control, cell, s);
  if (st != kOk) return st;
  // Clamps the copy so the terminator always fits inside the caller's buffer.
  const std::size_t n = std::min(s.size(), size - 1);
  std::memcpy(buffer, s.data(), n);
  buffer[n] = '\0';
  return kOk;
}

int set_cell_attribute(int panel, int control, Cell cell, CellAttr attr, int value) {
  int st;
  CellState* s = cell_of(panel, control, cell, st);
  if (!s) return st;
  switch (attr) {
    case CellAttr::TextColor: s->text_color = value; break;
    case CellAttr::BackColor: s->back_color = value; break;
    case CellAttr::Mode:
      // Only the Indicator and Hot modes are accepted; any other number leaves the mode unchanged.
      if (value != static_cast<int>(CellMode::Indicator) && value != static_cast<int>(CellMode::Hot))
        return kErrInvalidArgument;
      s->mode = static_cast<CellMode>(value);
      break;
    // Switching kind converts the content. Text to ring drops the text and leaves an empty list
    // with no selection. Ring to text keeps the selected label as the text (empty when none was
    // selected).
    case CellAttr::Kind: {
      if (value != static_cast<int>(CellKind::Text) && value != static_cast<int>(CellKind::Ring))
        return kErrInvalidArgument;
      const auto kind = static_cast<CellKind>(value);
      // Asking for the kind the cell already has keeps its content, but the break still reaches
      // notify.
      if (kind == s->kind) break;
      if (kind == CellKind::Ring) {
        s->items.clear();
        s->ring_index = -1;
        s->text.clear();
      } else {
        s->text = s->ring_index >= 0 ? s->items[s->ring_index] : std::string();
        s->items.clear();
        s->ring_index = -1;
      }
      s->kind = kind;
      break;
    }
    // A status is returned before notify, so an unknown attribute raises no change.
    default: return kErrInvalidAttribute;
  }
  notify(Change::Cell, panel, control, cell_extra(cell));
  return kOk;
}

int get_cell_attribute(int panel, int control, Cell cell, CellAttr attr, int& value) {
  int st;
  CellState* s = cell_of(panel, control, cell, st);
  if (!s) return st;
  switch (attr) {
    case CellAttr::TextColor: value = s->text_color; break;
    case CellAttr::BackColor: value = s->back_color; break;
    case CellAttr::Mode: value = static_cast<int>(s->mode); break;
    case CellAttr::Kind: value = static_cast<int>(s->kind); break;
    default: return kErrInvalidAttribute;
  }
  return kOk;
}

// Narrows cell_of to ring cells. A text cell gives kErrNotForKind with a null result, so the ring
// functions below never touch a text cell's empty item list.
static CellState* ring_cell(int panel, int control, Cell cell, int& st) {
  CellState* s = cell_of(panel, control, cell, st);
  if (s && s->kind != CellKind::Ring) {
    st = kErrNotForKind;
    return nullptr;
  }
  return s;
}

// Ring item indices here are 0-based, unlike table rows and columns. Index -1 appends, and n
// itself is also a valid position.
int insert_cell_ring_item(int panel, int control, Cell cell, int index, std::string_view label) {
  int st;
  CellState* s = ring_cell(panel, control, cell, st);
  if (!s) return st;
  const int n = static_cast<int>(s->items.size());
  if (index == -1) index = n;
  if (index < 0 || index > n) return kErrIndexOutOfRange;
  s->items.insert(s->items.begin() + index, std::string(label));
  // An empty ring (index -1) selects its first item as soon as one exists. Otherwise an insert at
  // or before the selection shifts the index so the same item stays selected. For example, [A, B]
  // with B selected (1) plus an insert at 0 gives index 2, still B.
  if (s->ring_index < 0) s->ring_index = 0;
  else if (index <= s->ring_index && n > 0) ++s->ring_index;
  notify(Change::Cell, panel, control, cell_extra(cell));
  return kOk;
}

// Index may equal n, which erases nothing. A negative count, or one that runs past the end, is cut
// to reach the end.
int delete_cell_ring_items(int panel, int control, Cell cell, int index, int count) {
  int st;
  CellState* s = ring_cell(panel, control, cell, st);
  if (!s) return st;
  const int n = static_cast<int>(s->items.size());
  if (index < 0 || index > n) return kErrIndexOutOfRange;
  if (count < 0 || index + count > n) count = n - index;
  s->items.erase(s->items.begin() + index, s->items.begin() + index + count);
  // The selection follows the items. A selection after the erased range moves down by count. A
  // selection inside it moves to the first survivor at index, or to the last item when none
  // follows. For example, five items with 3 selected and 2 items deleted at 2 leave three items
  // with index 2 selected, the former item 4.
  if (s->items.empty()) s->ring_index = -1;
  else if (s->ring_index >= index + count) s->ring_index -= count;
  else if (s->ring_index >= index) s->ring_index = std::min(index, static_cast<int>(s->items.size()) - 1);
  notify(Change::Cell, panel, control, cell_extra(cell));
  return kOk;
}

int get_num_cell_ring_items(int panel, int control, Cell cell, int& count) {
  int st;
  CellState* s = ring_cell(panel, control, cell, st);
  if (!s) return st;
  count = static_cast<int>(s->items.size());
  return kOk;
}

int get_cell_ring_index(int panel, int control, Cell cell, int& index) {
  int st;
  CellState* s = ring_cell(panel, control, cell, st);
  if (!s) return st;
  index = s->ring_index;
  return kOk;
}

int set_cell_ring_index(int panel, int control, Cell cell, int index) {
  int st;
  CellState* s = ring_cell(panel, control, cell, st);
  if (!s) return st;
  // An empty ring rejects every index, so the selection can never point past the list.
  if (index < 0 || index >= static_cast<int>(s->items.size())) return kErrIndexOutOfRange;
  s->ring_index = index;
  notify(Change::Cell, panel, control, cell_extra(cell));
  return kOk;
}

int get_num_table_rows(int panel, int control, int& rows) {
  int st;
  Table* t = table_of(panel, control, st);
  if (!t) return st;
  rows = t->rows;
  return kOk;
}

int get_num_table_columns(int panel, int control, int& columns) {
  int st;
  Table* t = table_of(panel, control, st);
  if (!t) return st;
  columns = t->columns;
  return kOk;
}

// Cells are held row by row in one flat vector: row r, column c sits at (r - 1) * columns + (c -
// 1). Index is 1-based, -1 becomes rows + 1 (append), and count 0 is accepted but still notifies.
int insert_table_rows(int panel, int control, int index, int count) {
  int st;
  Table* t = table_of(panel, control, st);
  if (!t) return st;
  if (index == -1) index = t->rows + 1;
  if (index < 1 || index > t->rows + 1 || count < 0) return kErrIndexOutOfRange;
  // Every new row is a copy of the per-column defaults, so each new cell gets its column's kind
  // and looks.
  std::vector<CellState> row(t->column_defaults.begin(), t->column_defaults.end());
  // The position is taken before the insert, so the iterator stays valid. For example, with 4
  // columns and index 3, new rows go in from element 8 on.
  const auto at = t->cells.begin() + static_cast<std::ptrdiff_t>(index - 1) * t->columns;
  std::vector<CellState> fresh;
  for (int i = 0; i < count; ++i) fresh.insert(fresh.end(), row.begin(), row.end());
  t->cells.insert(at, fresh.begin(), fresh.end());
  t->rows += count;
  notify(Change::Table, panel, control);
  return kOk;
}

int delete_table_rows(int panel, int control, int index, int count) {
  int st;
  Table* t = table_of(panel, control, st);
  if (!t) return st;
  if (index < 1 || index > t->rows) return kErrIndexOutOfRange;
  // A negative count, or one that runs past the last row, deletes to the end.
  if (count < 0 || index - 1 + count > t->rows) count = t->rows - index + 1;
  const auto from = t->cells.begin() + static_cast<std::ptrdiff_t>(index - 1) * t->columns;
  t->cells.erase(from, from + static_cast<std::ptrdiff_t>(count) * t->columns);
  t->rows -= count;
  // The active cell is pulled back onto the last remaining row. When no rows remain it goes to row
  // 1.
  if (t->active.row > t->rows) t->active.row = std::max(t->rows, 1);
  notify(Change::Table, panel, control);
  return kOk;
}

// Columns cannot be spliced into a row-major vector in one insert, so the vector is rebuilt row by
// row. The c loop runs to columns + 1 so that an append (index = columns + 1) still places its new
// cells at the end of each row.
int insert_table_columns(int panel, int control, int index, int count) {
  int st;
  Table* t = table_of(panel, control, st);
  if (!t) return st;
  if (index == -1) index = t->columns + 1;
  if (index < 1 || index > t->columns + 1 || count < 0) return kErrIndexOutOfRange;
  std::vector<CellState> cells;
  cells.reserve(static_cast<std::size_t>(t->rows) * (t->columns + count));
  for (int r = 0; r < t->rows; ++r)
    for (int c = 1; c <= t->columns + 1; ++c) {
      if (c == index)
        for (int k = 0; k < count; ++k) cells.emplace_back();
      // t->at still reads the old layout here, because t->cells is replaced only after the loop.
      if (c <= t->columns) cells.push_back(*t->at(Cell{c, r + 1}));
    }
  t->cells = std::move(cells);
  t->headings.insert(t->headings.begin() + (index - 1), count, std::string());
  // Each new column gets an empty heading and a width of 80.
  t->widths.insert(t->widths.begin() + (index - 1), count, 80);
  t->column_defaults.insert(t->column_defaults.begin() + (index - 1), count, CellState{});
  t->columns += count;
  notify(Change::Table, panel, control);
  return kOk;
}

// Same clamping as delete_table_rows. The kept cells are copied row by row into a new vector,
// skipping columns index .. index + count - 1.
int delete_table_columns(int panel, int control, int index, int count) {
  int st;
  Table* t = table_of(panel, control, st);
  if (!t) return st;
  if (index < 1 || index > t->columns) return kErrIndexOutOfRange;
  if (count < 0 || index - 1 + count > t->columns) count = t->columns - index + 1;
  std::vector<CellState> cells;
  for (int r = 1; r <= t->rows; ++r)
    for (int c = 1; c <= t->columns; ++c)
      if (c < index || c >= index + count) cells.push_back(*t->at(Cell{c, r}));
  t->cells = std::move(cells);
  t->headings.erase(t->headings.begin() + (index - 1), t->headings.begin() + (index - 1 + count));
  t->widths.erase(t->widths.begin() + (index - 1), t->widths.begin() + (index - 1 + count));
  t->column_defaults.erase(t->column_defaults.begin() + (index - 1),
                           t->column_defaults.begin() + (index - 1 + count));
  t->columns -= count;
  // The active column is pulled back onto the last remaining column, or to 1 when none remain.
  if (t->active.column > t->columns) t->active.column = std::max(t->columns, 1);
  notify(Change::Table, panel, control);
  return kOk;
}

int set_column_heading(int panel, int control, int column, std::string_view heading) {
  int st;
  Table* t = table_of(panel, control, st);
  if (!t) return st;
  if (column < 1 || column > t->columns) return kErrIndexOutOfRange;
  t->headings[column - 1] = heading;
  notify(Change::Table, panel, control);
  return kOk;
}

int set_column_width(int panel, int control, int column, int width) {
  int st;
  Table* t = table_of(panel, control, st);
  if (!t) return st;
  if (column < 1 || column > t->columns) return kErrIndexOutOfRange;
  if (width < 0) return kErrInvalidArgument;
  t->widths[column - 1] = width;
  notify(Change::Table, panel, control);
  return kOk;
}

int set_active_cell(int panel, int control, Cell cell) {
  int st;
  Table* t = table_of(panel, control, st);
  if (!t) return st;
  // The active cell must lie inside the table; the current size decides this.
  if (!t->at(cell)) return kErrIndexOutOfRange;
  t->active = cell;
  notify(Change::Table, panel, control);
  return kOk;
}

int get_active_cell(int panel, int control, Cell& cell) {
  int st;
  Table* t = table_of(panel, control, st);
  if (!t) return st;
  cell = t->active;
  return kOk;
}

// A range with zero height or width is an empty selection and is stored without bounds checks.
// Otherwise both corners must be cells. For example, top 2, left 3, height 2, width 2 needs (3, 2)
// and (4, 3).
int set_table_selection(int panel, int control, CellRange range) {
  int st;
  Table* t = table_of(panel, control, st);
  if (!t) return st;
  const bool empty = range.height == 0 || range.width == 0;
  if (!empty && (range.height < 0 || range.width < 0 || !t->at(Cell{range.left, range.top}) ||
                 !t->at(Cell{range.left + range.width - 1, range.top + range.height - 1})))
    return kErrIndexOutOfRange;
  t->selection = range;
  notify(Change::Table, panel, control);
  return kOk;
}

int get_table_selection(int panel, int control, CellRange& range) {
  int st;
  Table* t = table_of(panel, control, st);
  if (!t) return st;
  range = t->selection;
  return kOk;
}

int hide_built_in_menu_item(int panel, int control, int item) {
  int st;
  Table* t = table_of(panel, control, st);
  if (!t) return st;
  // Only the negative, built-in item numbers are accepted. Hiding one twice is harmless because
  // the items are kept in a set. No notify follows, so the view reads this when it builds the
  // menu.
  if (item >= 0) return kErrInvalidMenuItem;
  t->hidden_menu_items.insert(item);
  return kOk;
}

// A bad panel or control reports false rather than a status.
bool built_in_menu_item_hidden(int panel, int control, int item) {
  int st;
  Table* t = table_of(panel, control, st);
  return t && t->hidden_menu_items.count(item) != 0;
}

// ---- Views' read access to tables ------------------------------------------------------

int get_cell_state(int panel, int control, Cell cell, CellState& state) {
  // Hands the view a copy of the cell, so later writes do not change what it holds.
  int st;
  CellState* s = cell_of(panel, control, cell, st);
  if (!s) return st;
  state = *s;
  return kOk;
}

int get_column_state(int panel, int control, int column, std::string& heading, int& width) {
  int st;
  Table* t = table_of(panel, control, st);
  if (!t) return st;
  if (column < 1 || column > t->columns) return kErrIndexOutOfRange;
  heading = t->headings[column - 1];
  width = t->widths[column - 1];
  return kOk;
}

int get_table_looks(int panel, int control, bool& show_headings, int& row_height, int& heading_height) {
  int st;
  Table* t = table_of(panel, control, st);
  if (!t) return st;
  show_headings = t->show_headings;
  row_height = t->row_height;
  heading_height = t->heading_height;
  return kOk;
}

// ---- Graphs -----------------------------------------------------------------------------

static Graph* graph_of(int panel, int control, int& st) {
  Control* c = find_control(panel, control, st);
  if (!c) return nullptr;
  if (c->kind != ControlKind::Graph) {
    st = kErrNotForKind;
    return nullptr;
  }
  return c->graph.get();
}

// Finds the plot by handle among this graph's plots only. A handle from another graph yields null.
static PlotState* plot_of(Graph& g, int plot) {
  for (auto& p : g.plots)
    if (p.handle == plot) return &p;
  return nullptr;
}

// One body serves the double and int overloads. assign converts each x value to the element type
// of p.x.
template <typename X>
static int plot_points(int panel, int control, const X* x, const double* y, std::size_t n, int color, PlotStyle style,
                       LineStyle line) {
  int st;
  Graph* g = graph_of(panel, control, st);
  if (!g) return st;
  // With n 0 null arrays are allowed, giving an empty plot that still gets a handle.
  if (n > 0 && (!x || !y)) return kErrInvalidArgument;
  PlotState p;
  p.handle = new_handle();
  p.x.assign(x, x + n);
  p.y.assign(y, y + n);
  p.color = color;
  p.style = style;
  p.line = line;
  g->plots.push_back(std::move(p));
  // plot_owner maps each plot handle to the panel that holds it. delete_graph_plot removes these
  // entries with the plots.
  model().plot_owner[g->plots.back().handle] = panel;
  notify(Change::Graph, panel, control);
  // The result is the new handle, not kOk, so a caller tells success from failure by its sign.
  return g->plots.back().handle;
}

int plot_xy(int panel, int control, const double* x, const double* y, std::size_t n, int color, PlotStyle style,
            LineStyle line) {
  return plot_points(panel, control, x, y, n, color, style, line);
}

int plot_xy(int panel, int control, const int* x, const double* y, std::size_t n, int color, PlotStyle style,
            LineStyle line) {
  return plot_points(panel, control, x, y, n, color, style, line);
}

int delete_graph_plot(int panel, int control, int plot) {
  int st;
  Graph* g = graph_of(panel, control, st);
  if (!g) return st;
  auto& owners = model().plot_owner;
  // Plot -1 removes every plot of this graph and each one's owner entry.
  if (plot == -1) {
    for (auto& p : g->plots) owners.erase(p.handle);
    g->plots.clear();
  } else {
    auto it = std::find_if(g->plots.begin(), g->plots.end(), [&](const PlotState& p) { return p.handle == plot; });
    if (it == g->plots.end()) return kErrInvalidPlot;
    owners.erase(plot);
    g->plots.erase(it);
  }
  notify(Change::Graph, panel, control);
  return kOk;
}

int set_plot_attribute(int panel, int control, int plot, PlotAttr attr, int value) {
  int st;
  Graph* g = graph_of(panel, control, st);
  if (!g) return st;
  PlotState* p = plot_of(*g, plot);
  if (!p) return kErrInvalidPlot;
  switch (attr) {
    // Any non-zero value shows the plot.
    case PlotAttr::Visible: p->visible = value != 0; break;
    case PlotAttr::YAxis:
      if (value != 0 && value != 1) return kErrInvalidArgument;
      p->right_axis = value == 1;
      // Moving a plot to the right axis also shows that axis. Moving it back to the left does not
      // hide it again.
      if (p->right_axis) g->right_visible = true;
      break;
    case PlotAttr::Color: p->color = value; break;
    case PlotAttr::PlotStyle:
      // The range check relies on the enum order: Points is the last plot style, as Dot is the
      // last line style.
      if (value < 0 || value > static_cast<int>(PlotStyle::Points)) return kErrInvalidArgument;
      p->style = static_cast<PlotStyle>(value);
      break;
    case PlotAttr::LineStyle:
      if (value < 0 || value > static_cast<int>(LineStyle::Dot)) return kErrInvalidArgument;
      p->line = static_cast<LineStyle>(value);
      break;
    default: return kErrInvalidAttribute;
  }
  notify(Change::Graph, panel, control);
  return kOk;
}

int get_plot_attribute(int panel, int control, int plot, PlotAttr attr, int& value) {
  int st;
  Graph* g = graph_of(panel, control, st);
  if (!g) return st;
  PlotState* p = plot_of(*g, plot);
  if (!p) return kErrInvalidPlot;
  switch (attr) {
    case PlotAttr::Visible: value = p->visible; break;
    case PlotAttr::YAxis: value = p->right_axis ? 1 : 0; break;
    case PlotAttr::Color: value = p->color; break;
    case PlotAttr::PlotStyle: value = static_cast<int>(p->style); break;
    case PlotAttr::LineStyle: value = static_cast<int>(p->line); break;
    default: return kErrInvalidAttribute;
  }
  return kOk;
}

// Handles come out in plotting order. A bad panel or control gives an empty list, not a status.
std::vector<int> graph_plots(int panel, int control) {
  std::vector<int> out;
  int st;
  if (Graph* g = graph_of(panel, control, st))
    for (auto& p : g->plots) out.push_back(p.handle);
  return out;
}

int set_axis_scaling(int panel, int control, Axis axis, AxisScaling scaling, double min, double max) {
  int st;
  Graph* g = graph_of(panel, control, st);
  if (!g) return st;
  // The axis is chosen by enum position: X 0, LeftY 1, RightY 2.
  AxisState& a = g->axes[static_cast<int>(axis)];
  // Only manual scaling takes min and max. Other scalings keep the stored range, which
  // get_axis_scaling still reports.
  if (scaling == AxisScaling::Manual) {
    // An empty or reversed range cannot be drawn; the axis keeps what it had.
    if (!std::isfinite(min) || !std::isfinite(max) || !(min < max)) return kErrInvalidArgument;
    a.min = min;
    a.max = max;
  }
  a.scaling = scaling;
  // Any scaling set on the right Y axis makes it visible.
  if (axis == Axis::RightY) g->right_visible = true;
  notify(Change::Graph, panel, control);
  return kOk;
}

int get_axis_scaling(int panel, int control, Axis axis, AxisScaling& scaling, double& min, double& max) {
  int st;
  Graph* g = graph_of(panel, control, st);
  if (!g) return st;
  const AxisState& a = g->axes[static_cast<int>(axis)];
  scaling = a.scaling;
  min = a.min;
  max = a.max;
  return kOk;
}

// Changes nothing and only notifies, so the view redraws the graph.
int refresh_graph(int panel, int control) {
  int st;
  if (!graph_of(panel, control, st)) return st;
  notify(Change::Graph, panel, control);
  return kOk;
}

// The view gets a copy of every plot, hidden ones included.
int get_plots(int panel, int control, std::vector<PlotState>& plots) {
  int st;
  Graph* g = graph_of(panel, control, st);
  if (!g) return st;
  plots = g->plots;
  return kOk;
}

int get_axis_state(int panel, int control, Axis axis, AxisState& state) {
  int st;
  Graph* g = graph_of(panel, control, st);
  if (!g) return st;
  state = g->axes[static_cast<int>(axis)];
  return kOk;
}

}  // namespace varnel::ui
