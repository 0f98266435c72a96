// Drivers of the three relay units (PIU, ERU, AIU): one instrument address with relay
// boards behind it, each board at its own address (the unit's resource up to its last ':'
// followed by the board number). A relay change is a control word to the unit, then the
// board's new 12-bit image to the board. 8043 boards have 12 relays, 8079 boards 22 in
// two banks. Relay numbers read board.relay (3.07 is relay 7 of board 3). Nothing is read
// back; the images record what the boards accepted.
#pragma once

#include "driver/testsys/driver_codes.h"
#include "driver/testsys/switch/driver_template.h"

namespace quorvin {

using testsys::Session;
using testsys::Status;

// Status takes a board number and fills 13 entries for an 8043 board, 23 for an 8079 board.
#define QUORVIN_UNIT_DRIVER_DECL(P)                    \
  Status P##State(double relay, unsigned short state); \
  Status P##reset(long session);                       \
  QUORVIN_SWITCH_DRIVER_DECL(P)

QUORVIN_UNIT_DRIVER_DECL(PiuRelay_)
QUORVIN_UNIT_DRIVER_DECL(EruRelay_)
QUORVIN_UNIT_DRIVER_DECL(AiuRelay_)

// control_mode: 1 gives the control byte 0x61, 0 gives 0x60.
Status PiuRelay_init(const char* resource, unsigned short id_query, unsigned short reset, long* session,
                     short control_mode);
Status EruRelay_init(const char* resource, unsigned short id_query, unsigned short reset, long* session,
                     short control_mode);
Status AiuRelay_init(const char* resource, unsigned short id_query, unsigned short reset, long* session);

namespace testsys {
void relays_reset_to_load();
}  // namespace testsys

}  // namespace quorvin
