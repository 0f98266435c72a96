/*
 * Wraps the driver in two numbered slots: slot 1 holds the Ethernet command session and slot 2 the
 * RS232 NMEA session, each kept in pellam_slots together with the texts it was opened with. Most
 * calls go through on_slot, which refuses other slots, looks the slot up with slot_for_command and
 * runs the driver call on its session. Slot 1 generator commands also refuse while
 * pellam_wrapper_abort_flag is set. release_generator calls PellamGen_Sim_TRun when the run state
 * reads Running, then closes both slots and clears generator_running_flag.
 */
#include "app/instruments/generator/pellam_gen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/core/helpers.h"
#include "app/core/settings.h"
#include "app/instruments/command_table.h"
#include "app/instruments/static/calder_prepare.h"
#include "platform/io/session.h"
#include "platform/sys/clock.h"

namespace varnel {

int32_t close_block_flag = 0;
int32_t acquisition_idle_flag = 1;
int32_t generator_running_flag = 0;

InstrumentSlot pellam_slots[2];
// While this is nonzero, generator_command and PellamGen_read_IP refuse with kSlotAbortSet.
int32_t pellam_wrapper_abort_flag = 0;

namespace {

// The calls of one slot only: another slot gives -1005 before anything else but the
// abort test (when test_abort).
template <class F>
PellamStatus on_slot(short only, short slot, bool test_abort, F f) {
  PellamStatus status = 0;
  // The abort test comes first, so a set abort is reported even for a wrong slot; a failed lookup
  // returns the status that slot_for_command left.
  if (test_abort && pellam_wrapper_abort_flag) return kSlotAbortSet;
  if (slot != only) return kSlotInvalid;
  InstrumentSlot* s = slot_for_command(pellam_slots, slot, kPellamModel, false, 0, &status);
  return s ? f(s->session) : status;
}

template <class F>
PellamStatus generator_command(short slot, F f) {
  return on_slot(1, slot, true, f);
}

// Copies the open call's texts into the slot; false when the slot holds no generator.
bool take_texts(InstrumentSlot& s, const char* model, const char* part_number, const char* option, const char* bus,
                const char* primary_address, const char* secondary_address) {
  // The session is cleared and the texts copied before the model check, so a slot opened for
  // another model is recorded with no session, and its init returns 0.
  s.session = 0;
  copy_field(s.model, model);
  copy_field(s.part_number, part_number);
  copy_field(s.option, option);
  copy_field(s.bus, bus);
  copy_field(s.primary_address, primary_address);
  copy_field(s.secondary_address, secondary_address);
  return is_model(s, kPellamModel);
}

}  // namespace

PellamStatus PellamGen_init(short slot, const char* model, const char* part_number, const char* option,
                            const char* bus, const char* primary_address, const char* secondary_address) {
  if (slot != 1) return kSlotInvalid;
  InstrumentSlot& s = pellam_slots[0];
  if (!take_texts(s, model, part_number, option, bus, primary_address, secondary_address)) return 0;
  if (std::strcmp(s.bus, "ETHERNET") != 0) return kSlotWrongBus;
  char resource[80];
  // The primary address names the host: <address> becomes TCPIP::<address>::5025::SOCKET, opened
  // with no identity query and no reset.
  std::snprintf(resource, sizeof resource, "TCPIP::%s::5025::SOCKET", s.primary_address);
  io::Session vi = 0;
  const PellamStatus st = Pellam_init(resource, 0, 0, &vi);
  if (st < 0) return st;
  s.session = vi;
  return st;
}

PellamStatus PellamGen_init_Serial(short slot, const char* model, const char* part_number, const char* option,
                                   const char* bus, const char* primary_address, const char* secondary_address) {
  if (slot != 2) return kSlotInvalid;
  InstrumentSlot& s = pellam_slots[1];
  if (!take_texts(s, model, part_number, option, bus, primary_address, secondary_address)) return 0;
  if (std::strcmp(s.bus, "RS232") != 0) return kSlotWrongBus;
  const long n = std::strtol(s.primary_address, nullptr, 10);
  char resource[32] = "";
  // Only COM numbers 1 to 32 give a resource (3 becomes ASRL3::INSTR); any other address leaves
  // the resource empty for Pellam_init_Serial to try.
  if (n >= 1 && n <= 32) std::snprintf(resource, sizeof resource, "ASRL%ld::INSTR", n);
  io::Session vi = 0;
  PellamStatus st = Pellam_init_Serial(resource, 0, 0, &vi);
  if (st < 0) return st;
  s.session = vi;
  const InstrumentPortSettings& link = pellam_link;
  // Port settings come from pellam_link; a failing setting returns at once and leaves the session
  // stored in the slot.
  if ((st = io::set_attribute(vi, io::kAttrAsrlBaud, static_cast<io::AttrValue>(link.baud_rate))) < 0) return st;
  if ((st = io::set_attribute(vi, io::kAttrAsrlDataBits, static_cast<io::AttrValue>(link.data_bits))) < 0) return st;
  // Parity outside 0..2 and stop bits other than 1 or 2 are skipped, so the port keeps the values
  // it was opened with.
  if (link.parity >= 0 && link.parity <= 2 &&
      (st = io::set_attribute(vi, io::kAttrAsrlParity, static_cast<io::AttrValue>(link.parity))) < 0)
    return st;
  if ((link.stop_bits == 1 || link.stop_bits == 2) &&
      (st = io::set_attribute(vi, io::kAttrAsrlStopBits, link.stop_bits == 1 ? io::kStopOne : io::kStopTwo)) < 0)
    return st;
  return io::set_attribute(vi, io::kAttrAsrlFlowControl, io::kFlowNone);
}

PellamStatus PellamGen_read_Bytes_Available(short slot, long* count) {
  // Only slot 2, the serial port, has a byte count, and this call has no abort test.
  return on_slot(2, slot, false, [&](io::Session vi) {
    io::AttrValue n = 0;
    const PellamStatus s = io::get_attribute(vi, io::kAttrAsrlAvailNum, &n);
    if (s >= 0) *count = static_cast<long>(n);
    return s;
  });
}

PellamStatus PellamGen_readInstrData(short slot, long count, char* buffer, long* bytes_read) {
  if (!valid_slot(slot)) return kSlotInvalid;
  // Any valid slot reaches its own session, since only and slot are the same value here.
  return on_slot(slot, slot, false,
                 [&](io::Session vi) { return Pellam_readInstrData(vi, count, buffer, bytes_read); });
}

PellamStatus PellamGen_writeInstrData(short slot, const char* command) {
  const PellamStatus s = on_slot(1, slot, false, [&](io::Session vi) { return Pellam_writeInstrData(vi, command); });
  // Waits 0.08 s after the call, even when the slot was refused, on top of the driver's 0.1 s
  // after a successful write.
  sys::delay_seconds(0.08);
  return s;
}

PellamStatus PellamGen_reset(short slot) {
  // A slot that was never opened has session 0 and gives kSlotNotInitialized instead of a write.
  return on_slot(1, slot, false, [](io::Session vi) { return vi ? Pellam_reset(vi) : kSlotNotInitialized; });
}

PellamStatus PellamGen_revisionQuery(short slot, char* software, char* firmware) {
  if (!valid_slot(slot)) return kSlotInvalid;
  slot_revision_texts(pellam_slots[slot - 1], kPellamModel, software, firmware);
  return 0;
}

PellamStatus PellamGen_errorMessage(short slot, long status, char* text) {
  // Wrapper codes are translated first for any slot; only after that must the slot be 1 and hold a
  // Pellam model, and a non-Pellam slot returns 0 with text untouched.
  if (slot_error_text(status, text)) return 0;
  if (slot != 1) return kSlotInvalid;
  const InstrumentSlot& s = pellam_slots[0];
  if (!is_model(s, kPellamModel)) return 0;
  return Pellam_errorMessage(s.session, status, text);
}

PellamStatus PellamGen_close(short slot) {
  if (!valid_slot(slot)) return kSlotInvalid;
  return on_slot(slot, slot, false, [slot](io::Session vi) {
    if (!vi) return static_cast<PellamStatus>(kSlotNotInitialized);
    const PellamStatus s = Pellam_close(vi);
    // The session is cleared even when the close fails, so a second close gives
    // kSlotNotInitialized.
    pellam_slots[slot - 1].session = 0;
    return s;
  });
}

PellamStatus PellamGen_read_IP(short slot, char* text, std::size_t size) {
  // Tests the abort flag itself before the slot test, although on_slot is called without the abort
  // test.
  if (pellam_wrapper_abort_flag) return kSlotAbortSet;
  return on_slot(2, slot, false, [&](io::Session vi) { return Pellam_read_IP(vi, text, size); });
}

PellamStatus PellamGen_read_Sim_ETim(short slot, long* seconds) {
  return generator_command(slot, [&](io::Session vi) { return Pellam_read_Sim_ETim(vi, seconds); });
}

PellamStatus PellamGen_Rout_Add_Point(short slot, const char* name, double latitude, double longitude,
                                      double altitude_ft, double offset_ft, double speed_mph, double accel_ftps2,
                                      double length_ft) {
  return generator_command(slot, [&](io::Session vi) {
    return Pellam_Rout_Add_Point(vi, name, latitude, longitude, altitude_ft, offset_ft, speed_mph, accel_ftps2,
                                 length_ft);
  });
}

PellamStatus PellamGen_Rout_Add_Wayp(short slot, const char* name, double offset_ft, double speed_mph,
                                     double accel_ftps2, double length_ft) {
  return generator_command(slot, [&](io::Session vi) {
    return Pellam_Rout_Add_Wayp(vi, name, offset_ft, speed_mph, accel_ftps2, length_ft);
  });
}

// Each table row gets a slot-1 wrapper with the abort test, which forwards the same arguments to
// the driver function.
#define PELLAM_COMMAND(name, params, args, ...)                                                          \
  PellamStatus PellamGen_##name(short slot VARNEL_PELLAM_LIST params) {                                  \
    return generator_command(slot,                                                                       \
                             [&](io::Session vi) { return Pellam_##name(vi VARNEL_PELLAM_LIST args); }); \
  }
#define PELLAM_DRIVER_ONLY(...)
#include "app/instruments/generator/pellam_commands.def"
#undef PELLAM_DRIVER_ONLY
#undef PELLAM_COMMAND

std::string generator_address_tried() {
  const char* address = generator_settings.ip_address;
  // The address length is bounded by the field's size, and an empty field gives "Address tried:
  // none.".
  const std::string_view tried(address, strnlen(address, sizeof generator_settings.ip_address));
  return "Address tried: " + std::string(tried.empty() ? std::string_view("none") : tried) + ".";
}

void release_generator() {
  char state[200] = "";
  // Only the first 10 characters of the state are compared with Running, ignoring case; a failed
  // read skips the PellamGen_Sim_TRun call but not the closes.
  const PellamStatus s = check_status(PellamGen_read_Sim_TRun(1, state, sizeof state));
  if (s >= 0 && contains_nocase(std::string_view(state, strnlen(state, 10)), "Running"))
    check_status(PellamGen_Sim_TRun(1));
  // Both slots are closed whatever the earlier statuses were, and each status goes through
  // check_status.
  check_status(PellamGen_close(1));
  check_status(PellamGen_close(2));
  // Both slots are closed now: nothing of this program runs the simulation any more, and
  // a later run must open the generator again.
  generator_running_flag = 0;
}

}  // namespace varnel
