// A small panel file for the toolkit's own tests: one panel of every control kind, two tab
// pages, a modal panel and a nested menu bar.
#pragma once

#include "platform/ui/defs.h"

enum : int { DEMO = 1, PAGE1 = 2, PAGE2 = 3, MODAL = 4 };

enum : int {
  DEMO_NUMERIC = 2,
  DEMO_INTEGER = 3,
  DEMO_STRING = 4,
  DEMO_RING = 5,
  DEMO_TEXTBOX = 6,
  DEMO_OK = 7,
  DEMO_LED = 8,
  DEMO_TABLE = 9,
  DEMO_GRAPH = 10,
  DEMO_CANVAS = 11,
  DEMO_CHECK = 12,
  DEMO_TEXTMSG = 13,
  DEMO_CLOCK = 14,
};

enum : int { PAGE1_TEXT = 2 };
enum : int { PAGE2_TEXT = 2 };
enum : int { MODAL_DONE = 2, MODAL_NAME = 3 };

enum : int { DEMOBAR = 1 };
enum : int {
  DEMOBAR_MODE = 2,
  DEMOBAR_MODE_STATIC = 3,
  DEMOBAR_MODE_DYNAMIC = 4,
  DEMOBAR_FILE = 5,
  DEMOBAR_FILE_SETUP = 6,  // submenu 7
  DEMOBAR_FILE_SETUP_OPEN = 8,
  DEMOBAR_FILE_SETUP_SAVE = 9,
  DEMOBAR_FILE_EXIT = 10,
  DEMOBAR_HELP = 11,
  DEMOBAR_HELP_ABOUT = 12,
};

extern const varnel::ui::PanelFile demo_uir;
