/*
 * Implements the AtcCalder_ slot wrappers over the Calder driver. Each entry point turns a slot
 * number of 1 or 2 into its record in calder_slots. Only a slot whose model text is exactly
 * "Calder" reaches the driver, using the session stored by AtcCalder_init; slots of any other
 * model answer 0 without I/O. AtcCalder_init_Serial_Variables has to run before AtcCalder_init,
 * because init reads its serial settings from the shared calder_link. Command calls test
 * calder_wrapper_abort_flag before anything else; template calls (I/O, reset, close) skip that
 * test.
 */
#include "app/instruments/calder/atc_calder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/core/settings.h"
#include "app/instruments/command_table.h"
#include "platform/io/session.h"
#include "platform/sys/clock.h"

namespace varnel {

// Indexed by slot - 1. A session of 0 means the slot has nothing open.
InstrumentSlot calder_slots[2];
// Nonzero makes every command call return kSlotAbortSet before its slot is even checked.
int32_t calder_wrapper_abort_flag = 0;

namespace {

struct SlotText {
  long status;
  const char* text;
};
// Searched from the top by slot_status_text, so the first row with a matching status wins.
constexpr SlotText kSlotTexts[] = {
    {-1000, "Function Not Available"},
    {-1001, "Invalid Device Selected"},
    {-1002, "Device Not Installed"},
    {-1003, "Test Exec. Abort Flag Set"},
    {0x3FFFFC01, "Instrument Not Initialized"},
    {io::make_status(0xBFFC0001), "Parameter 1 Out-Of-Range."},
    {io::make_status(0xBFFC0002), "Parameter 2 Out-Of-Range."},
    {io::make_status(0xBFFC0003), "Parameter 3 Out-Of-Range."},
    {io::make_status(0xBFFC0004), "Parameter 4 Out-Of-Range."},
    {io::make_status(0xBFFC0005), "Parameter 5 Out-Of-Range."},
    {io::make_status(0xBFFC0006), "Parameter 6 Out Of-Range."},
    {io::make_status(0xBFFC0007), "Parameter 7 Out-Of-Range."},
    {io::make_status(0xBFFC0008), "Parameter 8 Out-Of-Range."},
    {-1021, "Command Not Supported."},
    {-1023, "Wrong Instrument Selected."},
};

// Command call: the convention's checks, then f(session) for a Calder slot.
template <class F>
CalderStatus command(short slot, F f) {
  CalderStatus status = 0;
  // With test_abort true the abort flag is tested before the slot range. An invalid slot returns
  // -1005, and a slot of another model returns nullptr with status 0, so foreign and simulated
  // slots get 0.
  InstrumentSlot* s = slot_for_command(calder_slots, slot, kCalderModel, true, calder_wrapper_abort_flag, &status);
  return s ? f(s->session) : status;
}

// Template call: no abort test.
template <class F>
CalderStatus template_call(short slot, F f) {
  CalderStatus status = 0;
  // Same as command but with the abort test off, so raw I/O, reset and close still work while the
  // abort flag is set.
  InstrumentSlot* s = slot_for_command(calder_slots, slot, kCalderModel, false, 0, &status);
  return s ? f(s->session) : status;
}

}  // namespace

const char* slot_status_text(long status) {
  for (const SlotText& row : kSlotTexts)
    if (row.status == status) return row.text;
  return nullptr;
}

bool slot_error_text(long status, char* text) {
  const char* own = slot_status_text(status);
  // Always writes at most 256 bytes, so text needs that much room even for an unknown code.
  std::snprintf(text, 256, "%s", own ? own : "Unknown Error Code.");
  return own != nullptr;
}

void slot_revision_texts(const InstrumentSlot& s, const char* model, char* software, char* firmware) {
  // A Calder slot gets "1.00N/A" and "NAN/A"; a simulated slot gets "1.00SIMULATED" and
  // "NASIMULATED". Any other model leaves both buffers unchanged.
  const char* tail = is_model(s, model) ? "N/A" : is_model(s, kSimulatedModel) ? "SIMULATED" : nullptr;
  if (!tail) return;
  std::snprintf(software, 20, "1.00%s", tail);
  std::snprintf(firmware, 20, "NA%s", tail);
}

CalderStatus AtcCalder_init(short slot, const char* model, const char* part_number, const char* option,
                            const char* bus, const char* primary_address, const char* secondary_address) {
  if (!valid_slot(slot)) return kSlotInvalid;
  InstrumentSlot& s = calder_slots[slot - 1];
  // The session is dropped before any check, so a re-init that fails leaves the slot unopened. The
  // earlier session is not closed here.
  s.session = 0;
  copy_field(s.model, model);
  copy_field(s.part_number, part_number);
  copy_field(s.option, option);
  copy_field(s.bus, bus);
  copy_field(s.primary_address, primary_address);
  copy_field(s.secondary_address, secondary_address);
  // A slot of another model only has its text fields recorded and returns 0 without opening
  // anything.
  if (!is_model(s, kCalderModel)) return 0;
  if (std::strcmp(s.bus, "RS232") != 0) return kSlotWrongBus;
  const long n = std::strtol(s.primary_address, nullptr, 10);
  char resource[32] = "";
  // A decimal port from 1 to 32 gives a resource such as "ASRL3::INSTR" for "3". Any other address
  // leaves the resource text empty.
  if (n >= 1 && n <= 32) std::snprintf(resource, sizeof resource, "ASRL%ld::INSTR", n);
  io::Session vi = 0;
  CalderStatus st = Calder_init(resource, 0, 0, &vi);
  if (st < 0) return st;
  // Stored as soon as the open succeeds, so a later attribute failure still leaves a session that
  // AtcCalder_close can close.
  s.session = vi;
  if ((st = io::set_attribute(vi, io::kAttrAsrlBaud, static_cast<io::AttrValue>(calder_link.baud_rate))) < 0) return st;
  if ((st = io::set_attribute(vi, io::kAttrAsrlDataBits, static_cast<io::AttrValue>(calder_link.data_bits))) < 0)
    return st;
  // A parity outside 0 to 2 is not applied at all, so the session keeps its default parity.
  if (calder_link.parity >= 0 && calder_link.parity <= 2 &&
      (st = io::set_attribute(vi, io::kAttrAsrlParity, static_cast<io::AttrValue>(calder_link.parity))) < 0)
    return st;
  // Stop bits other than 1 or 2 are likewise skipped; 1 and 2 map to the io layer's constants.
  if ((calder_link.stop_bits == 1 || calder_link.stop_bits == 2) &&
      (st = io::set_attribute(vi, io::kAttrAsrlStopBits, calder_link.stop_bits == 1 ? io::kStopOne : io::kStopTwo)) < 0)
    return st;
  // Slot 1 runs without flow control and slot 2 with XON/XOFF, whatever calder_link says.
  return io::set_attribute(vi, io::kAttrAsrlFlowControl, slot == 1 ? io::kFlowNone : io::kFlowXonXoff);
}

CalderStatus AtcCalder_init_Serial_Variables(short slot, long baud, long data_bits, long parity, long stop_bits) {
  // The slot is only validated. Both slots share the single calder_link, so the last call wins for
  // every later init.
  if (!valid_slot(slot)) return kSlotInvalid;
  calder_link.baud_rate = static_cast<int32_t>(baud);
  calder_link.data_bits = static_cast<int32_t>(data_bits);
  calder_link.parity = static_cast<int32_t>(parity);
  calder_link.stop_bits = static_cast<int32_t>(stop_bits);
  return 0;
}

CalderStatus AtcCalder_read_Bytes_Available(short slot, long* count) {
  return template_call(slot, [&](io::Session vi) { return Calder_read_Bytes_Available(vi, count); });
}

CalderStatus AtcCalder_readInstrData(short slot, long count, char* buffer, long* bytes_read) {
  return template_call(slot, [&](io::Session vi) { return Calder_readInstrData(vi, count, buffer, bytes_read); });
}

CalderStatus AtcCalder_writeInstrData(short slot, const char* command) {
  const CalderStatus s = template_call(slot, [&](io::Session vi) { return Calder_writeInstrData(vi, command); });
  // The 0.08 s pause always runs, even when the write failed or never reached the driver. It adds
  // to the driver's own 0.1 s.
  sys::delay_seconds(0.08);
  return s;
}

CalderStatus AtcCalder_reset(short slot) {
  // A Calder slot with no session gives kSlotNotInitialized instead of writing; a foreign slot
  // still returns 0 from template_call.
  return template_call(slot, [](io::Session vi) { return vi ? Calder_reset(vi) : kSlotNotInitialized; });
}

CalderStatus AtcCalder_close(short slot) {
  return template_call(slot, [slot](io::Session vi) {
    if (!vi) return kSlotNotInitialized;
    const CalderStatus s = Calder_close(vi);
    // The session is cleared even when Calder_close fails, so the slot counts as closed from then
    // on.
    calder_slots[slot - 1].session = 0;
    return s;
  });
}

CalderStatus AtcCalder_revisionQuery(short slot, char* driver_revision, char* instrument_revision) {
  if (!valid_slot(slot)) return kSlotInvalid;
  // No abort test and no I/O; for other models the caller's buffers keep what they held.
  slot_revision_texts(calder_slots[slot - 1], kCalderModel, driver_revision, instrument_revision);
  return 0;
}

CalderStatus AtcCalder_errorMessage(short slot, long status, char* text) {
  // The wrapper family's own codes are answered before the slot is even checked.
  if (slot_error_text(status, text)) return 0;
  if (!valid_slot(slot)) return kSlotInvalid;
  const InstrumentSlot& s = calder_slots[slot - 1];
  // For a foreign or simulated slot, text keeps "Unknown Error Code." from slot_error_text and the
  // call returns 0.
  if (!is_model(s, kCalderModel)) return 0;
  return Calder_errorMessage(s.session, status, text);
}

CalderStatus AtcCalder_read_IDN(short slot, CalderIdentity* id) {
  return command(slot, [&](io::Session vi) { return Calder_read_IDN(vi, id); });
}

CalderStatus AtcCalder_read_OPT(short slot, short* ms, short* tcas, short* uat) {
  // Needed because command would return 0 for a simulated slot without touching the outputs; here
  // they are zeroed so callers read defined values.
  if (valid_slot(slot) && !calder_wrapper_abort_flag && is_model(calder_slots[slot - 1], kSimulatedModel)) {
    *ms = *tcas = *uat = 0;
    return 0;
  }
  return command(slot, [&](io::Session vi) { return Calder_read_OPT(vi, ms, tcas, uat); });
}

CalderStatus AtcCalder_Xpdr_Antenna_Gain(short slot, double gain1, double gain2, double gain3) {
  return command(slot, [&](io::Session vi) { return Calder_Xpdr_Antenna_Gain(vi, gain1, gain2, gain3); });
}

CalderStatus AtcCalder_read_History_Data(short slot, long counts[4], char* messages, std::size_t messages_size,
                                         char* times, std::size_t times_size, short antennas[4], short types[4]) {
  // The simulated answer clears only counts[0], the first two antennas and the first two types.
  // messages and times are left unchanged.
  if (valid_slot(slot) && !calder_wrapper_abort_flag && is_model(calder_slots[slot - 1], kSimulatedModel)) {
    counts[0] = 0;
    antennas[0] = antennas[1] = 0;
    types[0] = types[1] = 0;
    return 0;
  }
  return command(slot, [&](io::Session vi) {
    // The caller's arrays are loaded first, so entries the parser never reaches come back with
    // their old values.
    CalderHistory h{};
    for (int i = 0; i < kCalderHistoryRecords; ++i) {
      h.count[i] = counts[i];
      h.antenna[i] = antennas[i];
      h.type[i] = types[i];
    }
    const CalderStatus s = Calder_read_History_Data(vi, &h);
    // On failure the caller's numbers stay as they were, but messages and times are still written
    // below.
    if (s >= 0) {
      for (int i = 0; i < kCalderHistoryRecords; ++i) {
        counts[i] = h.count[i];
        antennas[i] = h.antenna[i];
        types[i] = h.type[i];
      }
    }
    // h starts zeroed, so records that are missing show as empty texts between the separators, for
    // example ";;;" when nothing was found.
    std::snprintf(messages, messages_size, "%s;%s;%s;%s", h.message[0], h.message[1], h.message[2], h.message[3]);
    std::snprintf(times, times_size, "%s;%s;%s;%s", h.time[0], h.time[1], h.time[2], h.time[3]);
    return s;
  });
}

// Each row of calder_commands.def becomes an AtcCalder_<name> that forwards its arguments through
// command, with the abort test included.
#define CALDER_COMMAND(name, params, args, ...)                                                 \
  CalderStatus AtcCalder_##name(short slot VARNEL_CALDER_LIST params) {                         \
    return command(slot, [&](io::Session vi) { return Calder_##name(vi VARNEL_CALDER_LIST args); }); \
  }
#include "app/instruments/calder/calder_commands.def"
#undef CALDER_COMMAND

}  // namespace varnel
