// The static 1090ES capture (.ads): its register replies, UF4 reply and antenna line read
// into the message stores and the ADS-B parameter stores, and the decoding of the stored
// ME fields into parameters.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/capture/param_store.h"

namespace varnel {

struct CapturedMessage {
  int32_t address;
  char me_hex[16];  // 14 hexadecimal digits; empty ends a store for its readers
};

inline constexpr int kCapturedMessageCount = 30;
extern CapturedMessage airborne_messages[kCapturedMessageCount];
extern CapturedMessage surface_messages[kCapturedMessageCount];
extern int32_t airborne_message_count;
extern int32_t surface_message_count;
extern int32_t captured_message_total;

// Values the two decoders share (reset by clear_adsb_data).
extern DecodedParam airborne_heading_hold;
extern DecodedParam surface_heading_hold;
extern DecodedParam position_tc_hold;
inline constexpr int32_t kNotReceived = 99;
extern int32_t nic_supplement_a;
extern int32_t nic_supplement_b;
extern int32_t nic_supplement_c;
extern int32_t heading_reference;

inline constexpr char kReadPass[] = "PASS";
inline constexpr char kReadFail[] = "FAIL";
inline constexpr char kReadUnopened[] = "ERROR: Unable To Open File";

// File > ADS-B > Load...
void open_adsb_file(int menu_bar, int menu_item, void* callback_data, int panel);
// Reads adsb_file_path, decodes it and shows the ADS-B column.
void load_adsb_data();
// kReadPass when a message was stored, kReadFail when none, kReadUnopened.
const char* read_adsb_file(const char* path);
// One unscrambled line; section 0 none, 1 airborne, 2 surface. A store holds 30
// messages: a later passed reply of a full store is dropped.
void parse_adsb_line(std::string_view line, int section);

// The stored ME fields of each state into the ADS-B stores; airborne first (the holds
// carry into the surface decoding).
void decode_adsb_airborne();
void decode_adsb_surface();
// "radius; NIC" of a position type code and the NIC supplements ("*" appended when the
// supplements were adjusted), "Rc=Unknown; NIC=Unknown" when no row matches, empty for
// type codes outside 5..22 and 19. Valid until the next call.
const char* nic_rc_text(int type_code, int nic_a, int nic_b, int nic_c);

// Empties the message stores, the ADS-B parameter stores and the shared holds.
void clear_adsb_stores();

}  // namespace varnel
