// The serial-port search for the test set and the generator's NMEA port (with the check
// of the generator's network address), and the small callbacks of the auto-configuration
// settings and the dynamic intervention popup.
#pragma once

#include <cstdint>
#include <string_view>

namespace varnel {

// Result codes of find_instrument_ports.
enum PortSearchResult : int {
  kPortSearchOk = 0,
  kPortSearchBraskNotFound = 1,
  kPortSearchCalderNotFound = 2,
  kPortSearchGeneratorNotFound = 3,
  kPortSearchNetworkFailed = 4,
};

// Set when a search found the generator's NMEA port; lives for the program run.
extern int32_t generator_found_flag;

// from_sequence 0: the operator picked "Auto" on the ring (panel, control); 1: a test
// start searches for everything it needs.
int find_instrument_ports(int from_sequence, int panel, int control);

// A generator's answer to "GPS:IP?" that the port search takes as its address: four
// decimal numbers 0-255 separated by dots, without leading zeros, signs or blanks,
// followed by LF. *length receives the address's length. The address is stored and later
// connected to, so only what the connection reads as these four numbers is taken.
bool generator_address_reply(std::string_view reply, std::size_t* length);

// The test starts' check that the generator answers "GPS:IP?" over its NMEA link: the reply
// holds three dots and a line feed. The reply is not used, so its numbers are not judged.
bool generator_link_reply(std::string_view reply);

int static_auto_config(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);
int autoconfig_toggle(int panel, int control, int event, void* callback_data, int event_data1, int event_data2);
int user_dynamic_intervention_done(int panel, int control, int event, void* callback_data, int event_data1,
                                   int event_data2);

}  // namespace varnel
