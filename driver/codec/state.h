// The codec's memory between calls. The test-set driver resets it when a session opens or
// the instrument is reset, so decoding starts afresh; tests reset it between cases.
#pragma once

namespace codec {

struct NicSupplements {
  int nic_a = 0;  // from aircraft operational status messages
  int nic_b = 0;  // from airborne position messages
  int nic_c = 0;  // from surface operational status messages
};

inline constexpr int kNoneSeen = 99;

// Subtype of the last aircraft operational-status message decoded (0 airborne, 1 surface).
extern int last_opstatus_subtype;
extern NicSupplements NIC_Supp_ADSB_Current;
extern NicSupplements NIC_Supp_ADSB_Gicb;
extern NicSupplements NIC_Supp_ADSB_History;
extern NicSupplements NIC_Supp_ADSR_Current;
extern NicSupplements NIC_Supp_ADSR_History;
// Selects the store in use; nothing sets it, so it stays 0.
extern int nic_supp_source;

// Reference position of CPR decoding, signed degrees.
extern double cpr_reference_longitude;
extern double cpr_reference_latitude;

// After a session opened: every state word to "none seen".
void reset_state_on_session_open();
// After an instrument reset or a min/max reset: the operational-status subtype only.
void reset_opstatus_subtype();
// Back to the values at load (all zero); for tests.
void reset_state_to_load();

}  // namespace codec
