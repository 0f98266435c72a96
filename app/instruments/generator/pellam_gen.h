// PellamGen_: the program's only way to the Pellam GPS generator, on the slot convention
// of the Calder wrapper (app/instruments/calder/atc_calder.h). Slot 1 is the command
// session over Ethernet (PellamGen_init), slot 2 the NMEA output over RS-232
// (PellamGen_init_Serial, settings from pellam_link). Command calls take slot 1 only,
// except PellamGen_read_IP and PellamGen_read_Bytes_Available (slot 2 only); a
// "SIMULATED" or foreign model answers 0 without I/O. The wrapper shows nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/instruments/calder/atc_calder.h"
#include "app/instruments/generator/pellam_driver.h"

namespace varnel {

// Run flags of the test sequences.
extern int32_t close_block_flag;       // a static sequence or dynamic test runs
extern int32_t acquisition_idle_flag;  // no dynamic acquisition or test-set monitor runs
// 1 while this program has the generator's simulation running (both slots then open).
extern int32_t generator_running_flag;

inline constexpr char kPellamModel[] = "Pellam";
inline constexpr int32_t kGeneratorBadSlot = -1005;
inline constexpr int32_t kGeneratorNotOpen = 0x3FFFFC01;

extern InstrumentSlot pellam_slots[2];
extern int32_t pellam_wrapper_abort_flag;

PellamStatus PellamGen_init(short slot, const char* model, const char* part_number, const char* option,
                            const char* bus, const char* primary_address, const char* secondary_address);
PellamStatus PellamGen_init_Serial(short slot, const char* model, const char* part_number, const char* option,
                                   const char* bus, const char* primary_address, const char* secondary_address);
PellamStatus PellamGen_read_Bytes_Available(short slot, long* count);
PellamStatus PellamGen_readInstrData(short slot, long count, char* buffer, long* bytes_read);
PellamStatus PellamGen_writeInstrData(short slot, const char* command);
PellamStatus PellamGen_reset(short slot);
// Texts of 20 bytes or more.
PellamStatus PellamGen_revisionQuery(short slot, char* software, char* firmware);
// text: room for 256 bytes.
PellamStatus PellamGen_errorMessage(short slot, long status, char* text);
PellamStatus PellamGen_close(short slot);

PellamStatus PellamGen_read_IP(short slot, char* text, std::size_t size);
PellamStatus PellamGen_read_Sim_ETim(short slot, long* seconds);
PellamStatus PellamGen_Rout_Add_Point(short slot, const char* name, double latitude, double longitude,
                                      double altitude_ft, double offset_ft, double speed_mph, double accel_ftps2,
                                      double length_ft);
PellamStatus PellamGen_Rout_Add_Wayp(short slot, const char* name, double offset_ft, double speed_mph,
                                     double accel_ftps2, double length_ft);

#define PELLAM_COMMAND(name, params, args, ...) \
  PellamStatus PellamGen_##name(short slot VARNEL_PELLAM_LIST params);
#define PELLAM_DRIVER_ONLY(...)
#include "app/instruments/generator/pellam_commands.def"
#undef PELLAM_DRIVER_ONLY
#undef PELLAM_COMMAND

// The one stop-and-close of the generator (static and dynamic tests, mode change, quit):
// reads the simulation state on slot 1, stops a running simulation, closes both slots,
// and clears generator_running_flag once both are closed. Every failure is shown
// (show_error) and stored in last_status.
void release_generator();

// The sentence that follows a diagnostic line's own text when the command session could
// not be opened: the settings' address, which the open tried ("Address tried:
// 127.128.3.233."), so that a wrong or stale address shows where the technician looks.
std::string generator_address_tried();

}  // namespace varnel
