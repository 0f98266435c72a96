// AtcCalder_: the program's only way to the Calder, two slots each with its own model
// text and session. The slot convention all instrument wrappers follow:
//   - slot 1 or 2, else -1005 before any I/O;
//   - command calls test the wrapper abort flag first (-1003);
//   - a "SIMULATED" slot, or one of a foreign model, answers 0 without I/O;
//   - reset and close of a slot without a session give kSlotNotInitialized.
// The wrapper shows nothing; callers pass negative statuses to show_error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/instruments/calder/calder_driver.h"
#include "app/instruments/command_table.h"

namespace varnel {

inline constexpr CalderStatus kSlotAbortSet = -1003;
inline constexpr CalderStatus kSlotInvalid = -1005;
inline constexpr CalderStatus kSlotWrongBus = -1009;
inline constexpr CalderStatus kSlotNotInitialized = 0x3FFFFC01;
inline constexpr char kSimulatedModel[] = "SIMULATED";
inline constexpr char kCalderModel[] = "Calder";

struct InstrumentSlot {
  char model[20];
  char part_number[15];
  char option[10];
  char bus[10];
  char primary_address[41];
  char secondary_address[41];
  io::Session session;
};
extern InstrumentSlot calder_slots[2];
extern int32_t calder_wrapper_abort_flag;

// A slot record's text field from a caller's text (null reads as empty), cut to fit.
template <std::size_t N>
void copy_field(char (&dst)[N], const char* src) {
  bounded_copy(dst, N, src ? src : "", src ? std::strlen(src) : 0);
}
inline bool valid_slot(short slot) { return slot == 1 || slot == 2; }
inline bool is_model(const InstrumentSlot& s, const char* model) { return std::strcmp(s.model, model) == 0; }

// Status text of the wrapper family's own codes, or nullptr.
const char* slot_status_text(long status);
// The start of every wrapper's errorMessage: its own text of status into text (256 bytes)
// and true, else "Unknown Error Code." and false.
bool slot_error_text(long status, char* text);
// The revision texts every wrapper gives (20 bytes each): "1.00" and "NA" followed by
// "N/A" for a slot of the wrapper's model, "SIMULATED" for a simulated one; other slots
// leave them.
void slot_revision_texts(const InstrumentSlot& s, const char* model, char* software, char* firmware);

// The slot convention of command calls: the slot record for I/O, or nullptr with *status
// set to what the call returns without I/O.
template <std::size_t N>
InstrumentSlot* slot_for_command(InstrumentSlot (&slots)[N], short slot, const char* model, bool test_abort,
                                 int32_t abort_flag, CalderStatus* status);

CalderStatus AtcCalder_init(short slot, const char* model, const char* part_number, const char* option,
                            const char* bus, const char* primary_address, const char* secondary_address);
CalderStatus AtcCalder_init_Serial_Variables(short slot, long baud, long data_bits, long parity, long stop_bits);
CalderStatus AtcCalder_read_Bytes_Available(short slot, long* count);
CalderStatus AtcCalder_readInstrData(short slot, long count, char* buffer, long* bytes_read);
CalderStatus AtcCalder_writeInstrData(short slot, const char* command);
CalderStatus AtcCalder_reset(short slot);
CalderStatus AtcCalder_close(short slot);
// Texts of 20 bytes or more.
CalderStatus AtcCalder_revisionQuery(short slot, char* driver_revision, char* instrument_revision);
// text: room for 256 bytes.
CalderStatus AtcCalder_errorMessage(short slot, long status, char* text);

CalderStatus AtcCalder_read_IDN(short slot, CalderIdentity* id);
CalderStatus AtcCalder_read_OPT(short slot, short* ms, short* tcas, short* uat);
CalderStatus AtcCalder_Xpdr_Antenna_Gain(short slot, double gain1, double gain2, double gain3);
// The four records' messages and times joined with ";" (three separators always), each
// text cut to its size.
CalderStatus AtcCalder_read_History_Data(short slot, long counts[4], char* messages, std::size_t messages_size,
                                         char* times, std::size_t times_size, short antennas[4], short types[4]);

#define CALDER_COMMAND(name, params, args, ...) CalderStatus AtcCalder_##name(short slot VARNEL_CALDER_LIST params);
#include "app/instruments/calder/calder_commands.def"
#undef CALDER_COMMAND

// ---- template definition ----
template <std::size_t N>
InstrumentSlot* slot_for_command(InstrumentSlot (&slots)[N], short slot, const char* model, bool test_abort,
                                 int32_t abort_flag, CalderStatus* status) {
  *status = 0;
  if (test_abort && abort_flag) {
    *status = kSlotAbortSet;
    return nullptr;
  }
  if (slot < 1 || slot > static_cast<short>(N)) {
    *status = kSlotInvalid;
    return nullptr;
  }
  InstrumentSlot& s = slots[slot - 1];
  for (std::size_t i = 0; model[i] || s.model[i]; ++i)
    if (i >= sizeof s.model || model[i] != s.model[i]) return nullptr;
  return &s;
}

}  // namespace varnel
