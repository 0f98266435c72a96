// varnel.uir: the static main window, its close confirmation, about box and error-log
// viewer, and the static menu bar.
#pragma once

#include "platform/ui/defs.h"

namespace varnel {

// Name under which kVarnelUirFile is registered.
inline constexpr char kVarnelUir[] = "varnel.uir";

// Panel constants 1 to 4, used through UI_ID in kVarnelPanels.
enum VarnelUirPanels : int { ADSB = 1, CLOSEMSG = 2, STAT_ABOUT = 3, STATERRLOG = 4 };

// Only the first value is given and the rest count on from 2, so ADSB_TEXTMSG is 12 and inserting
// a name renumbers every one after it.
enum AdsbControls : int {
  ADSB_PARENT_CANVAS = 2,
  ADSB_LBLADSBFILE,
  ADSB_ADSBFILE,
  ADSB_LBLUATFILE,
  ADSB_UATFILE,
  ADSB_CLRDATA,
  ADSB_ERRLOGBTN,
  ADSB_LBLADSB,
  ADSB_LBLUAT,
  ADSB_AC20165TABLE,
  ADSB_TEXTMSG,
};
enum ClosemsgControls : int { CLOSEMSG_YES = 2, CLOSEMSG_NO = 3, CLOSEMSG_DESC = 4 };
enum StatAboutControls : int { STAT_ABOUT_DESC = 2, STAT_ABOUT_OK = 3, STAT_ABOUT_VERSION = 4, STAT_ABOUT_WEB = 5 };
enum StaterrlogControls : int { STATERRLOG_TEXTBOX = 2, STATERRLOG_CLOSE = 3 };

enum MenubarIds : int { MENUBAR = 1 };
// Explicit values with gaps at 7, 11, 15 and 23, each just after a submenu item (6, 10, 14, 22);
// check a new item's number against the whole list.
enum MenubarItems : int {
  MENUBAR_MODE = 2,
  MENUBAR_MODE_STATIC = 3,
  MENUBAR_MODE_DYNAMIC = 4,
  MENUBAR_FILE = 5,
  MENUBAR_FILE_USERDEFINED = 6,
  MENUBAR_FILE_USERDEFINED_OPEN = 8,
  MENUBAR_FILE_USERDEFINED_SAVE = 9,
  MENUBAR_FILE_OPEN = 10,
  MENUBAR_FILE_OPEN_OPEN = 12,
  MENUBAR_FILE_OPEN_SAVE = 13,
  MENUBAR_FILE_UAT = 14,
  MENUBAR_FILE_UAT_OPEN = 16,
  MENUBAR_FILE_UAT_SAVE = 17,
  MENUBAR_COMPLIANCE = 18,
  MENUBAR_COMPLIANCE_PRINT = 19,
  MENUBAR_COMPLIANCE_SAVE = 20,
  MENUBAR_SETTING = 21,
  MENUBAR_SETTING_POSITIONFORMAT = 22,
  MENUBAR_SETTING_POSITIONFORMAT_DD_DDDD = 24,
  MENUBAR_SETTING_POSITIONFORMAT_DD_MM_MMM = 25,
  MENUBAR_SETTING_POSITIONFORMAT_DD_MM_SS_SS = 26,
  MENUBAR_HELP = 27,
  MENUBAR_HELP_OPS_MANUAL = 28,
  MENUBAR_HELP_ABOUT = 29,
};

// Defined in varnel_uir.cpp.
extern const ui::PanelFile kVarnelUirFile;

}  // namespace varnel
