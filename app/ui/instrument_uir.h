// instrument.uir: the static Instrument page with the ramp test set, test set and GPS
// generator pages, their help panels and the popups of the static sequences.
#pragma once

#include "platform/ui/defs.h"

namespace varnel {

// Name under which kInstrumentUirFile is registered and by which its panels are loaded.
inline constexpr char kInstrumentUir[] = "instrument.uir";

// Panel constants used through UI_ID in kInstrumentPanels; panels count from 1, while every
// control enum below counts from 2.
enum InstrumentUirPanels : int {
  PELLAM = 1,
  PELLAMPOPUP = 2,
  BRASK = 3,
  CALDER = 4,
  INSTPNL = 5,
  INSTRBRASK = 6,
  INSTRCALDER = 7,
  INTERVENT = 8,
  STATICINIT = 9,
};

// Values are explicit and not contiguous (18, then 23 for CALDER_STATAUTOCONFIG), so check a new
// control's number against the whole list rather than taking the last plus one.
enum CalderControls : int {
  CALDER_CAPTION = 2,
  CALDER_ADSB_QUERY = 3,
  CALDER_UAT_QUERY = 4,
  CALDER_UAT_DUMP = 5,
  CALDER_LBLCOMMPORT = 6,
  CALDER_LBLBAUDRATE = 7,
  CALDER_LBLRFPORT = 8,
  CALDER_RFPORT = 9,
  CALDER_POSITIONSOURC = 10,
  CALDER_HELP = 11,
  CALDER_DATA_DUMP = 12,
  CALDER_GPSFIX = 13,
  CALDER_LBLTESTTIME = 14,
  CALDER_TESTTIME = 15,
  CALDER_COMMPORT = 16,
  CALDER_TEXTBOX = 17,
  CALDER_BAUDRATE = 18,
  CALDER_STATAUTOCONFIG = 23,
};

// Also not contiguous: 11, then 14 for BRASK_STATAUTOCONFIG.
enum BraskControls : int {
  BRASK_CAPTION = 2,
  BRASK_ADSB_QUERY = 3,
  BRASK_COMMPORT = 4,
  BRASK_PORT = 5,
  BRASK_BAUDRATE = 6,
  BRASK_LBLCOMMPORT = 7,
  BRASK_LBLBAUDRATE = 8,
  BRASK_LBLPORT = 9,
  BRASK_HELP = 10,
  BRASK_TEXTBOX = 11,
  BRASK_STATAUTOCONFIG = 14,
};

// Contiguous from 2 to 27 in the order of these names, which is not the order of kPellam's
// entries.
enum PellamControls : int {
  PELLAM_CAPTION = 2,
  PELLAM_LBLCOMMPORT = 3,
  PELLAM_LBLIPADDR = 4,
  PELLAM_RFPORT = 5,
  PELLAM_RFLEVEL = 6,
  PELLAM_SBAS_STATE = 7,
  PELLAM_LATITUDE = 8,
  PELLAM_PELLAMCOMMPORT = 9,
  PELLAM_LONGITUDE = 10,
  PELLAM_ALTITUDE = 11,
  PELLAM_CLOCK = 12,
  PELLAM_MO = 13,
  PELLAM_DD = 14,
  PELLAM_YY = 15,
  PELLAM_HH = 16,
  PELLAM_MM = 17,
  PELLAM_SS = 18,
  PELLAM_LBLRFPORT = 19,
  PELLAM_LBLRFLEVEL = 20,
  PELLAM_LBLSBAS = 21,
  PELLAM_LBLLATITUDE = 22,
  PELLAM_LBLLONGITUDE = 23,
  PELLAM_LBLALTITUDE = 24,
  PELLAM_IPADDR = 25,
  PELLAM_LBLCLOCK = 26,
  PELLAM_LBLSTART = 27,
};

enum PellampopupControls : int { PELLAMPOPUP_DESC = 2, PELLAMPOPUP_CONTINUE = 3, PELLAMPOPUP_STOP = 4 };
enum InstpnlControls : int { INSTPNL_CHILD_CANVAS = 2 };
enum InstrbraskControls : int { INSTRBRASK_TEXT = 2, INSTRBRASK_OK = 3 };
enum InstrcalderControls : int { INSTRCALDER_TEXT = 2, INSTRCALDER_OK = 3 };
enum InterventControls : int { INTERVENT_OK = 2, INTERVENT_SKIP = 3, INTERVENT_DESC = 4 };
enum StaticinitControls : int { STATICINIT_ABORT = 2, STATICINIT_DESC = 3 };

// Defined in instrument_uir.cpp over kInstrumentPanels.
extern const ui::PanelFile kInstrumentUirFile;

}  // namespace varnel
