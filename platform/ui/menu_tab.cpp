// Menu bars and tab controls.
#include <algorithm>

#include "platform/ui/model.h"

namespace varnel::ui {

using namespace detail;

// ---- Menu bars --------------------------------------------------------------------------

int load_menu_bar(int panel, std::string_view file, int menu_bar_id) {
  // Builds a new menu bar for the panel from a definition in a panel file, replacing any bar it
  // had. When several definitions share the id, the last one wins.
  Panel* p = find_panel(panel);
  if (!p) return kErrInvalidPanel;
  const PanelFile* f = find_panel_file(file);
  if (!f) return kErrFileNotFound;
  const MenuBarDef* def = nullptr;
  for (const MenuBarDef& b : f->menu_bars)
    if (b.id == menu_bar_id) def = &b;
  if (!def) return kErrResourceNotFound;
  // Discarding the old bar also drops its queued menu choices.
  if (p->menu_bar) discard_menu_bar(p->menu_bar);
  MenuBar bar;
  bar.handle = new_handle();
  bar.panel = panel;
  // Null strings in a definition become empty strings.
  bar.constant = def->constant ? def->constant : "";
  const auto& items = def->items;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MenuItemDef& d = items[i];
    MenuItem it;
    it.id = d.id;
    it.constant = d.constant ? d.constant : "";
    it.label = d.label ? d.label : "";
    it.level = d.level;
    it.callback_name = d.callback ? d.callback : "";
    it.checked = d.checked;
    it.dimmed = d.dimmed;
    // An item opens a submenu when the next item is nested deeper. For example, levels 0 then 1
    // make the first a submenu; the last item never is.
    it.has_submenu = i + 1 < items.size() && items[i + 1].level > d.level;
    bar.items.push_back(std::move(it));
  }
  const int handle = bar.handle;
  model().menu_bars.emplace(handle, std::move(bar));
  find_panel(panel)->menu_bar = handle;
  notify(Change::MenuBar, handle);
  // Returns the new bar's handle in place of a status code.
  return handle;
}

int discard_menu_bar(int menu_bar) {
  Model& m = model();
  auto it = m.menu_bars.find(menu_bar);
  if (it == m.menu_bars.end()) return kErrInvalidMenuBar;
  // The panel is detached only if it still points at this bar.
  if (Panel* p = find_panel(it->second.panel); p && p->menu_bar == menu_bar) p->menu_bar = 0;
  m.menu_bars.erase(it);
  // Queued choices for this bar are erased, so delivery never looks up a bar that is gone; menu
  // inputs keep the bar in panel.
  std::erase_if(m.inputs, [&](const Input& in) { return in.kind == Input::Kind::Menu && in.panel == menu_bar; });
  notify(Change::MenuBar, menu_bar);
  return kOk;
}

int get_panel_menu_bar(int panel) {
  Panel* p = find_panel(panel);
  // A panel without a bar gives 0.
  return p ? p->menu_bar : kErrInvalidPanel;
}

int get_menu_bar_panel(int menu_bar) {
  auto& bars = model().menu_bars;
  auto it = bars.find(menu_bar);
  return it == bars.end() ? kErrInvalidMenuBar : it->second.panel;
}

// st tells the caller whether the bar or the item was missing.
static MenuItem* menu_item(int menu_bar, int item, int& st) {
  auto& bars = model().menu_bars;
  auto it = bars.find(menu_bar);
  if (it == bars.end()) {
    st = kErrInvalidMenuBar;
    return nullptr;
  }
  MenuItem* mi = it->second.find(item);
  st = mi ? kOk : kErrInvalidMenuItem;
  return mi;
}

int set_menu_attribute(int menu_bar, int item, MenuAttr attr, int value) {
  int st;
  MenuItem* mi = menu_item(menu_bar, item, st);
  if (!mi) return st;
  switch (attr) {
    // Any nonzero value sets the flag.
    case MenuAttr::Checked: mi->checked = value != 0; break;
    case MenuAttr::Dimmed: mi->dimmed = value != 0; break;
    case MenuAttr::Visible: mi->visible = value != 0; break;
    default: return kErrInvalidAttribute;
  }
  notify(Change::MenuBar, menu_bar, item);
  return kOk;
}

int set_menu_attribute(int menu_bar, int item, MenuAttr attr, std::string_view value) {
  int st;
  MenuItem* mi = menu_item(menu_bar, item, st);
  if (!mi) return st;
  if (attr != MenuAttr::LabelText) return kErrInvalidAttribute;
  mi->label = value;
  notify(Change::MenuBar, menu_bar, item);
  return kOk;
}

int get_menu_attribute(int menu_bar, int item, MenuAttr attr, int& value) {
  int st;
  MenuItem* mi = menu_item(menu_bar, item, st);
  if (!mi) return st;
  switch (attr) {
    case MenuAttr::Checked: value = mi->checked; break;
    case MenuAttr::Dimmed: value = mi->dimmed; break;
    case MenuAttr::Visible: value = mi->visible; break;
    default: return kErrInvalidAttribute;
  }
  return kOk;
}

int get_menu_attribute(int menu_bar, int item, MenuAttr attr, std::string& value) {
  int st;
  MenuItem* mi = menu_item(menu_bar, item, st);
  if (!mi) return st;
  if (attr != MenuAttr::LabelText) return kErrInvalidAttribute;
  value = mi->label;
  return kOk;
}

int install_menu_callback(int menu_bar, int item, MenuCallback cb, void* data) {
  int st;
  MenuItem* mi = menu_item(menu_bar, item, st);
  if (!mi) return st;
  // Clearing the name means a null callback leaves the item with none, instead of falling back to
  // the one named in the file.
  mi->callback = cb;
  mi->callback_name.clear();
  mi->callback_data = data;
  return kOk;
}

int get_menu_items(int menu_bar, std::vector<MenuItemState>& items) {
  auto& bars = model().menu_bars;
  auto it = bars.find(menu_bar);
  if (it == bars.end()) return kErrInvalidMenuBar;
  // The output is cleared first, so it holds only this bar's items, in definition order.
  items.clear();
  for (auto& mi : it->second.items)
    items.push_back(MenuItemState{mi.id, mi.label, mi.level, mi.checked, mi.dimmed, mi.visible, mi.has_submenu});
  return kOk;
}

// ---- Tab controls -----------------------------------------------------------------------

static TabControl* tab_of(int tab) {
  auto& tabs = model().tabs;
  auto it = tabs.find(tab);
  return it == tabs.end() ? nullptr : &it->second;
}

static TabPageState* page_state_of(TabControl& t, int page) {
  // Pages are found by their panel handle with a linear search.
  for (auto& p : t.pages)
    if (p.panel == page) return &p;
  return nullptr;
}

// Pages sit under the tab row, at the left edge of the control's bounds.
static void place_pages(TabControl& t) {
  for (auto& pg : t.pages)
    if (Panel* p = find_panel(pg.panel)) {
      // Every page gets the same position; pages whose panels no longer exist are skipped.
      p->top = t.top + kTabRowHeight;
      p->left = t.left;
      notify(Change::Panel, pg.panel);
    }
}

static void show_page(TabControl& t, int page) {
  // Only the chosen page is shown. Views hear only about pages whose visibility actually changes,
  // then about the tab.
  t.active = page;
  for (auto& pg : t.pages)
    if (Panel* p = find_panel(pg.panel)) {
      const bool show = pg.panel == page;
      if (p->visible != show) {
        p->visible = show;
        notify(Change::Panel, pg.panel);
      }
    }
  notify(Change::Tab, t.id);
}

namespace detail {
int switch_tab_page(int tab, int page, int& previous) {
  // Switches without events. previous receives the old active page, 0 if none, so deliver can skip
  // a no-op and report the change.
  TabControl* t = tab_of(tab);
  if (!t) return kErrInvalidTabControl;
  if (!page_state_of(*t, page)) return kErrNotAPage;
  previous = t->active;
  if (t->active != page) show_page(*t, page);
  return kOk;
}

bool tab_page_dimmed(int tab, int page) {
  TabControl* t = tab_of(tab);
  TabPageState* pg = t ? page_state_of(*t, page) : nullptr;
  // An unknown tab, or a panel not among its pages, counts as dimmed, so tab_refusal refuses it.
  return !pg || pg->dimmed;
}

bool shown_dimmed(const Panel& p) {
  // Walking outward, the panel is shown dimmed if it or any enclosing panel is dimmed, or the tab
  // of any enclosing page is. Each step goes from a page to the panel hosting its tab control; the
  // walk ends at a panel that is not a page.
  for (const Panel* cur = &p; cur;) {
    if (cur->dimmed) return true;
    if (cur->page_of == 0) return false;
    TabControl* t = tab_of(cur->page_of);
    if (!t) return false;
    const TabPageState* pg = page_state_of(*t, cur->handle);
    if (pg && pg->dimmed) return true;
    cur = find_panel(t->panel);
  }
  return false;
}

void notify_pages_below(int panel) {
  // Tells views about every page on the panel's tab controls and, recursively, the pages inside
  // those, since their shown dimming depends on the outer state.
  for (auto& [id, t] : model().tabs) {
    if (t.panel != panel) continue;
    for (const TabPageState& pg : t.pages) {
      notify(Change::Panel, pg.panel);
      notify_pages_below(pg.panel);
    }
  }
}
}  // namespace detail

// Turns an existing canvas into a tab control in place. The control keeps its id and bounds but
// changes kind, and links to a new tab record that copies those bounds. The new tab handle is
// returned.
int tab_convert_canvas(int panel, int canvas_control) {
  int st;
  Control* c = find_control(panel, canvas_control, st);
  if (!c) return st;
  if (c->kind != ControlKind::Canvas) return kErrNotForKind;
  TabControl t;
  t.id = new_handle();
  t.panel = panel;
  t.control = canvas_control;
  t.top = c->top;
  t.left = c->left;
  t.height = c->height;
  t.width = c->width;
  c->kind = ControlKind::TabControl;
  c->tab = t.id;
  const int id = t.id;
  model().tabs.emplace(id, std::move(t));
  notify(Change::Control, panel, canvas_control);
  notify(Change::Tab, id);
  return id;
}

int tab_add_page(int tab, int page_panel) {
  TabControl* t = tab_of(tab);
  if (!t) return kErrInvalidTabControl;
  Panel* p = find_panel(page_panel);
  if (!p) return kErrInvalidPanel;
  // A page must be a child of the tab's host panel and not already a page of any tab.
  if (p->parent != t->panel || p->page_of != 0) return kErrInvalidArgument;
  TabPageState pg;
  pg.panel = page_panel;
  pg.label = p->title;
  t->pages.push_back(pg);
  p->page_of = tab;
  // This uses the same placement as place_pages: under the tab row, at the control's left edge.
  p->top = t->top + kTabRowHeight;
  p->left = t->left;
  notify_pages_below(page_panel);  // their dimming now follows the tab's
  // The first page added becomes active and shown; later pages start hidden.
  if (t->pages.size() == 1) {
    show_page(*t, page_panel);
  } else {
    p->visible = false;
    notify(Change::Panel, page_panel);
    notify(Change::Tab, tab);
  }
  return kOk;
}

int tab_remove_page(int tab, int page_panel) {
  TabControl* t = tab_of(tab);
  if (!t) return kErrInvalidTabControl;
  auto it = std::find_if(t->pages.begin(), t->pages.end(), [&](const TabPageState& s) { return s.panel == page_panel; });
  if (it == t->pages.end()) return kErrNotAPage;
  t->pages.erase(it);
  if (Panel* p = find_panel(page_panel)) {
    p->page_of = 0;
    // A removed page is hidden and no longer counts as a page, which changes its shown dimming and
    // that of the pages inside it.
    p->visible = false;
    notify(Change::Panel, page_panel);
    notify_pages_below(page_panel);
  }
  // If the active page was removed, the first remaining page is shown; with none left, the tab has
  // no active page.
  if (t->active == page_panel) {
    t->active = 0;
    if (!t->pages.empty()) show_page(*t, t->pages.front().panel);
  }
  notify(Change::Tab, tab);
  return kOk;
}

int tab_set_tab_attribute(int tab, int page_panel, TabAttr attr, int value) {
  TabControl* t = tab_of(tab);
  if (!t) return kErrInvalidTabControl;
  TabPageState* pg = page_state_of(*t, page_panel);
  if (!pg) return kErrNotAPage;
  switch (attr) {
    case TabAttr::Color: pg->color = value; break;
    case TabAttr::Dimmed:
      // Dimming a page's tab dims the page for input through shown_dimmed.
      pg->dimmed = value != 0;
      // The page is dimmed with its tab, and the pages inside it.
      notify(Change::Panel, page_panel);
      notify_pages_below(page_panel);
      break;
    default: return kErrInvalidAttribute;
  }
  notify(Change::Tab, tab);
  return kOk;
}

int tab_set_tab_attribute(int tab, int page_panel, TabAttr attr, std::string_view value) {
  TabControl* t = tab_of(tab);
  if (!t) return kErrInvalidTabControl;
  TabPageState* pg = page_state_of(*t, page_panel);
  if (!pg) return kErrNotAPage;
  if (attr != TabAttr::Label) return kErrInvalidAttribute;
  pg->label = value;
  notify(Change::Tab, tab);
  return kOk;
}

int tab_get_tab_attribute(int tab, int page_panel, TabAttr attr, int& value) {
  TabControl* t = tab_of(tab);
  if (!t) return kErrInvalidTabControl;
  TabPageState* pg = page_state_of(*t, page_panel);
  if (!pg) return kErrNotAPage;
  switch (attr) {
    case TabAttr::Color: value = pg->color; break;
    case TabAttr::Dimmed: value = pg->dimmed; break;
    default: return kErrInvalidAttribute;
  }
  return kOk;
}

int tab_get_tab_attribute(int tab, int page_panel, TabAttr attr, std::string& value) {
  TabControl* t = tab_of(tab);
  if (!t) return kErrInvalidTabControl;
  TabPageState* pg = page_state_of(*t, page_panel);
  if (!pg) return kErrNotAPage;
  if (attr != TabAttr::Label) return kErrInvalidAttribute;
  value = pg->label;
  return kOk;
}

int tab_set_attribute(int tab, TabCtrlAttr attr, int value) {
  TabControl* t = tab_of(tab);
  if (!t) return kErrInvalidTabControl;
  switch (attr) {
    case TabCtrlAttr::ActivePage:
      // Setting the active page in code sends no tab-changed event, unlike an operator's
      // selection. show_page already notifies the views.
      if (!page_state_of(*t, value)) return kErrNotAPage;
      if (t->active != value) show_page(*t, value);
      return kOk;
    case TabCtrlAttr::Setting3802: t->setting3802 = value; break;
    case TabCtrlAttr::Setting3803: t->setting3803 = value; break;
    case TabCtrlAttr::LabelColor: t->label_color = value; break;
    default: return kErrInvalidAttribute;
  }
  notify(Change::Tab, tab);
  return kOk;
}

int tab_set_attribute(int tab, TabCtrlAttr attr, std::string_view value) {
  TabControl* t = tab_of(tab);
  if (!t) return kErrInvalidTabControl;
  if (attr != TabCtrlAttr::FontName) return kErrInvalidAttribute;
  t->font = value;
  notify(Change::Tab, tab);
  return kOk;
}

int tab_get_attribute(int tab, TabCtrlAttr attr, int& value) {
  TabControl* t = tab_of(tab);
  if (!t) return kErrInvalidTabControl;
  switch (attr) {
    case TabCtrlAttr::ActivePage: value = t->active; break;
    case TabCtrlAttr::Setting3802: value = t->setting3802; break;
    case TabCtrlAttr::Setting3803: value = t->setting3803; break;
    case TabCtrlAttr::LabelColor: value = t->label_color; break;
    default: return kErrInvalidAttribute;
  }
  return kOk;
}

int tab_get_attribute(int tab, TabCtrlAttr attr, std::string& value) {
  TabControl* t = tab_of(tab);
  if (!t) return kErrInvalidTabControl;
  if (attr != TabCtrlAttr::FontName) return kErrInvalidAttribute;
  value = t->font;
  return kOk;
}

int tab_set_bounds(int tab, int kind, int top, int left, int height, int width) {
  TabControl* t = tab_of(tab);
  if (!t) return kErrInvalidTabControl;
  // Only exterior bounds are accepted, and negative sizes are refused.
  if (kind != kTabBoundsExterior || height < 0 || width < 0) return kErrInvalidArgument;
  t->top = top;
  t->left = left;
  t->height = height;
  t->width = width;
  int st;
  // The host control is kept the same size as the tab; then the pages move under the new tab row.
  if (Control* c = find_control(t->panel, t->control, st)) {
    c->top = top;
    c->left = left;
    c->height = height;
    c->width = width;
    notify(Change::Control, t->panel, t->control);
  }
  place_pages(*t);
  notify(Change::Tab, tab);
  return kOk;
}

int tab_get_bounds(int tab, int& top, int& left, int& height, int& width) {
  TabControl* t = tab_of(tab);
  if (!t) return kErrInvalidTabControl;
  top = t->top;
  left = t->left;
  height = t->height;
  width = t->width;
  return kOk;
}

std::vector<int> tab_pages(int tab) {
  std::vector<int> out;
  // An unknown tab gives an empty list.
  if (TabControl* t = tab_of(tab))
    for (auto& p : t->pages) out.push_back(p.panel);
  return out;
}

int tab_host(int tab, int& panel, int& control) {
  TabControl* t = tab_of(tab);
  if (!t) return kErrInvalidTabControl;
  panel = t->panel;
  control = t->control;
  return kOk;
}

int tab_of_page(int page_panel) {
  Panel* p = find_panel(page_panel);
  // Gives 0 for a panel that is not a page, or for no panel at all.
  return p ? p->page_of : 0;
}

int get_tab_pages(int tab, std::vector<TabPageState>& pages) {
  TabControl* t = tab_of(tab);
  if (!t) return kErrInvalidTabControl;
  pages = t->pages;
  return kOk;
}

}  // namespace varnel::ui
