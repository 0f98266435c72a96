// Drivers of the three switch-card families: 7294 (SPDT, 64 relays per card, cards 508 to
// 515), 7517 (tri-state, 32 per card, cards 500 to 507) and 7821 (SPST, 32 per card,
// cards 502 to 506). A card system sits on COM 1 to 4 (7821: COM 1 to 9) or behind the
// 7936 controller (port 0, a GPIB device: not available on this system). The drivers
// keep an image of what they commanded and send the whole affected byte with a change.
//
// The port is the digit after the first "::" of the resource given to init; a resource
// without such a digit (the "-99" of a card whose map gave no address) is refused with
// 0xBFFC0001, and so is every later call until an init succeeds.
#pragma once

#include "driver/testsys/driver_codes.h"
#include "driver/testsys/switch/driver_template.h"

namespace quorvin {

using testsys::Session;
using testsys::Status;

// One family's functions; the three sets differ only in their prefix. Status takes a
// card index and fills 65 entries (7821: 33).
#define QUORVIN_CARD_DRIVER_DECL(P)                                                                  \
  Status P##init(const char* resource, unsigned short id_query, unsigned short reset, long* session); \
  Status P##Config();                                                                                \
  Status P##Done();                                                                                  \
  Status P##State(double relay, short state);                                                        \
  Status P##reset();                                                                                 \
  QUORVIN_SWITCH_DRIVER_DECL(P)

QUORVIN_CARD_DRIVER_DECL(Sw7294_)
QUORVIN_CARD_DRIVER_DECL(Sw7517_)
QUORVIN_CARD_DRIVER_DECL(Sw7821_)

Status Sw7821_writeInstrData(long session, const char* text);
Status Sw7821_readInstrData(long session, short count, char* buffer, long* count_read);

namespace testsys {
// The three drivers back to their state at load (tests).
void cards_reset_to_load();
}  // namespace testsys

}  // namespace quorvin
