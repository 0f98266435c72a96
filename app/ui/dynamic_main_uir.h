// dynamic_main.uir: the dynamic main window, its close confirmation, about box, print
// dialog, error-log viewer, file-load notice, the error popup of both modes and the
// dynamic menu bar.
#pragma once

#include "platform/ui/defs.h"

namespace varnel {

// This is the name kDynamicMainUirFile carries.
inline constexpr char kDynamicMainUir[] = "dynamic_main.uir";

// Same order as kDynamicMainPanels lists them.
enum DynamicMainUirPanels : int {
  CLOSEDYNA = 1,
  DYNA_ABOUT = 2,
  DYNA_MAIN = 3,
  DYNA_PRINT = 4,
  DYNAERRLOG = 5,
  DYNAREAD = 6,
  ERRORMSG = 7,
};

enum ClosedynaControls : int { CLOSEDYNA_YES = 2, CLOSEDYNA_NO = 3, CLOSEDYNA_DESC = 4 };
enum DynaAboutControls : int { DYNA_ABOUT_DESC = 2, DYNA_ABOUT_OK = 3, DYNA_ABOUT_VERSION = 4, DYNA_ABOUT_WEB = 5 };
// Only the first value is given and the rest count up, so DYNA_MAIN_TEXTMSG is 8, and inserting a
// name shifts every later ID.
enum DynaMainControls : int {
  DYNA_MAIN_PARENT_CANVAS = 2,
  DYNA_MAIN_LBLADSBFILE,
  DYNA_MAIN_ADSBFILE,
  DYNA_MAIN_LBLNMEAFILE,
  DYNA_MAIN_NMEAFILE,
  DYNA_MAIN_ERRLOGBTN,
  DYNA_MAIN_TEXTMSG,
};
// Counted the same way from 2, ending with DYNA_PRINT_CANCEL_PRINT at 11.
enum DynaPrintControls : int {
  DYNA_PRINT_SELECT = 2,
  DYNA_PRINT_COPIES,
  DYNA_PRINT_TEXTMSG,
  DYNA_PRINT_ALL,
  DYNA_PRINT_RANGE,
  DYNA_PRINT_FIRST,
  DYNA_PRINT_TEXTMSG_2,
  DYNA_PRINT_LAST,
  DYNA_PRINT_OK_PRINT,
  DYNA_PRINT_CANCEL_PRINT,
};
enum DynaerrlogControls : int { DYNAERRLOG_TEXTBOX = 2, DYNAERRLOG_CLOSE = 3 };
enum DynareadControls : int { DYNAREAD_DESC = 2 };
enum ErrormsgControls : int { ERRORMSG_DESC = 2 };

enum MnbardynaIds : int { MNBARDYNA = 1 };
// Every value is explicit, from 2 to 21, and no item takes 15. The menus themselves are 2, 5, 8,
// 13 and 19.
enum MnbardynaItems : int {
  MNBARDYNA_MODE = 2,
  MNBARDYNA_MODE_STATIC = 3,
  MNBARDYNA_MODE_DYNAMIC = 4,
  MNBARDYNA_FILE = 5,
  MNBARDYNA_FILE_OPENADSB = 6,
  MNBARDYNA_FILE_OPENNMEA = 7,
  MNBARDYNA_COMPLIANCE = 8,
  MNBARDYNA_COMPLIANCE_PRINTER = 9,
  MNBARDYNA_COMPLIANCE_PRINTPDF = 10,
  MNBARDYNA_COMPLIANCE_LATENCY_GRAPH = 11,
  MNBARDYNA_COMPLIANCE_SAVEAS = 12,
  MNBARDYNA_SETTING = 13,
  MNBARDYNA_SETTING_POSITIONFORMAT = 14,
  MNBARDYNA_SETTING_POSITIONFORMAT_DD_DDDD = 16,
  MNBARDYNA_SETTING_POSITIONFORMAT_DD_MM_MMM = 17,
  MNBARDYNA_SETTING_POSITIONFORMAT_DD_MM_SS_SS = 18,
  MNBARDYNA_HELP = 19,
  MNBARDYNA_HELP_OPS_MANUAL = 20,
  MNBARDYNA_HELP_ABOUT = 21,
};

extern const ui::PanelFile kDynamicMainUirFile;

}  // namespace varnel
