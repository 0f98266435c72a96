// The switch layer: up to five switching instruments, switch 1 to 5, each opened with a
// type text ("PIU", "ERU", "AIU", "7517", "7294", "7821", "SIMULATED", "NOT INSTALLED").
// Test programs name a connection by its two end points; the connection maps, read from
// databases, turn the pair into a relay number, an exclusive (open) group and a companion
// (close) group. Every operation returns a status; driver statuses pass through.
#pragma once

#include "driver/testsys/driver_codes.h"
#include "driver/testsys/range_check.h"

namespace quorvin {

using testsys::Status;

inline constexpr Status kSwitchAborted = -16;
inline constexpr Status kSwitchInvalidDevice = -1001;
inline constexpr Status kSwitchNotInstalled = -1002;
inline constexpr Status kSwitchNoConnection = -1003;
inline constexpr Status kSwitchNoRelay = -1004;
inline constexpr Status kSwitchParameter1 = -1005;
inline constexpr Status kSwitchNotInitialized = testsys::make_status(0x3FFFFC01);

// Texts are at most 19, 14, 9 and 9 characters (type, part number, option, bus) and 63
// each (primary and secondary address); a longer one is refused with 0xBFFC0000 + its
// argument number.
Status Switch_init(short sw, const char* type, const char* part_number, const char* option, const char* bus,
                   const char* primary_address, const char* secondary_address);
// Reports only through popups. Paths use '/'; map_folder is a plain prefix (ends in '/').
void Switch_Load_MapFile(const char* work_folder, const char* work_file, const char* map_folder,
                         const char* data_source);
Status Switch_On(short sw, const char* point_a, const char* point_b);
Status Switch_Off(short sw, const char* point_a, const char* point_b);
Status Switch_State(short sw, short state, const char* point_a, const char* point_b);
// The first failure of a driver, else 0.
Status Open_Group(const char* group);
Status Close_Group(unsigned short state, const char* group);
Status CloseOpenedPorts();
Status Switch_reset(short sw);
Status Switch_close(short sw);
Status Switch_selfTest(short sw);
Status Switch_errorQuery(short sw);
Status Switch_Status(short sw, short index, short* states);
// Text outputs: room for 256 characters.
Status Switch_errorMessage(short sw, Status status, char* message);
Status Switch_revisionQuery(short sw, char* driver_revision, char* instrument_revision);
long SwTypeFromString(const char* type);
void _switch_entry_point(char* module_name);

QUORVIN_RANGE_CHECKS(Switch_)
// Session clean-up after a failed open, as every driver of the layer has it: closes the
// session and the resource manager and returns status with *session at 0.
Status Switch_initCleanUp(testsys::Session rm, testsys::Session* session, Status status);

namespace testsys {
// Back to the state at load (tests).
void switch_reset_layer();
// The last state the layer recorded for a connection's row; -1 when there is none.
int switch_row_state(short sw, const char* point_a, const char* point_b);
}  // namespace testsys

}  // namespace quorvin
