// Modal work is made modal by dimming a fixed set of the current mode's panels, tabs,
// menus and buttons; the lock keeps no count.
#pragma once

namespace varnel {

// Static mode: 1 dims, 0 undims every item of the set.
void set_ui_busy(int on);
// Dynamic mode: the same for its set.
void set_dynamic_ui_busy(int on);

}  // namespace varnel
