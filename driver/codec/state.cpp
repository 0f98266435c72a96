/*
 * Defines the codec's state words and their three resets. kStores lists the five NIC supplement
 * stores so both store resets reach each of them.
 */
#include "driver/codec/state.h"

namespace codec {

int last_opstatus_subtype = 0;
NicSupplements NIC_Supp_ADSB_Current;
NicSupplements NIC_Supp_ADSB_Gicb;
NicSupplements NIC_Supp_ADSB_History;
NicSupplements NIC_Supp_ADSR_Current;
NicSupplements NIC_Supp_ADSR_History;
int nic_supp_source = 0;
double cpr_reference_longitude = 0.0;
double cpr_reference_latitude = 0.0;

namespace {
NicSupplements* const kStores[] = {&NIC_Supp_ADSB_Current, &NIC_Supp_ADSB_Gicb, &NIC_Supp_ADSB_History,
                                   &NIC_Supp_ADSR_Current, &NIC_Supp_ADSR_History};
}

// Leaves nic_supp_source and the CPR reference position unchanged; only reset_state_to_load clears
// those.
void reset_state_on_session_open() {
  last_opstatus_subtype = kNoneSeen;
  for (auto* s : kStores) *s = NicSupplements{kNoneSeen, kNoneSeen, kNoneSeen};
}

void reset_opstatus_subtype() { last_opstatus_subtype = kNoneSeen; }

void reset_state_to_load() {
  last_opstatus_subtype = 0;
  for (auto* s : kStores) *s = NicSupplements{};
  nic_supp_source = 0;
  cpr_reference_longitude = 0.0;
  cpr_reference_latitude = 0.0;
}

}  // namespace codec
