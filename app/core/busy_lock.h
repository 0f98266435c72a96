// Modal work is made modal by dimming a fixed set of the current mode's panels, tabs,
// menus and buttons; the lock keeps no count.
#pragma once

namespace varnel {

// Static mode: 1 dims, 0 undims every item of the set.
void set_ui_busy(int on);
// The static main window's ways out of what runs: its five menus (the mode change among
// them), Clear Data and the error-log button; 1 dims, 0 undims, no events processed. Part
// of set_ui_busy's set; the static tests hold it for their whole run.
void dim_static_commands(int on);
// Dynamic mode: the same for its set.
void set_dynamic_ui_busy(int on);

// The dialogs the program waits on with a flag (the entry keypads, the antenna offset
// picker, "User Intervention", the generator question) stand one at a time. A second one
// opened from a callback while the first waits would end on the first's flag, take the one
// keypad slot, or release the lock under the first when it closes, leaving the first on the
// screen with nothing waiting on it.
class DialogWait {
 public:
  // Marks the panel as the dialog waited on for this scope.
  explicit DialogWait(int panel);
  ~DialogWait();
  DialogWait(const DialogWait&) = delete;
  DialogWait& operator=(const DialogWait&) = delete;

 private:
  int previous_;
};

// True when a dialog waits: it is shown in front again and keeps the keyboard, and the
// caller opens nothing and takes no lock.
bool dialog_waits();

}  // namespace varnel
