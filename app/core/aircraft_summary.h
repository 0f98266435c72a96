// The aircraft summary and instrument identities between memory and the summary forms.
#pragma once

namespace varnel {

// Form of the mode on screen into memory.
void read_aircraft_summary();
// Memory to the dynamic form AC_SUMMARY and report page 2.
void show_aircraft_summary();
// The flight-ID and tail-number buttons and captions of AC_SUMMARY, and the note of report
// page 1, are shown for a military aircraft only.
void show_military_fields(int military);
// The selected test set's serial-number and expiry captions and values on the report page
// and the summary form (dynamic mode).
void show_test_set_identity();
// Memory to the static form SUMMARY, and the reference position to the position pages and
// the generator page.
void show_static_summary();
// The reference position as the labels of the static altitude, latitude and longitude buttons.
void show_static_reference_position();

}  // namespace varnel
