// The settings records mirrored in varnel.cfg and in the trailers of the data files.
// Each is one global instance, zero-filled at program start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace varnel {

struct AppSettings {
  int32_t app_mode;            // 0 static (ramp), 1 dynamic (flight)
  char atc_generator[20];      // "Brask", else the ramp test set
  int32_t filter_enable;
  int32_t static_auto_config;
  int32_t dynamic_auto_config;
  int32_t position_format;     // 0 DD.DDDDDD, 1 DD MM.MMMMM, 2 DD MM SS.SSSS
  int32_t auto_scroll;
  int32_t dynamic_intervention;  // 0 show, 1 do not show
  int32_t report_format;         // 0 FAA, 1 category
};

struct InstrumentPortSettings {
  int32_t comm_port;  // COM number; 33 is "Auto"
  int32_t baud_rate;
  int32_t data_bits;
  int32_t parity;  // 0 none, 1 odd, 2 even
  int32_t stop_bits;
  int32_t port;  // Calder RF port / Brask instrument port ring index
};

struct BraskPortSettings : InstrumentPortSettings {
  double cable_loss_top_direct_db;
  double cable_loss_bottom_direct_db;
  double cable_loss_top_antenna_db;
  double cable_loss_bottom_antenna_db;
};

struct GeneratorSettings {
  char ip_address[20];
  int32_t rf_port;  // 0 Direct, 1 Antenna Coupler
  int16_t rf_level;
  double bearing_deg;
  double delay_distance_nmi;  // memory only
  double delay_speed_kts;     // memory only
  double delay_accel_ftps2;   // memory only
  double delay_time_min;
  double test_distance_nmi;
  double test_speed_kts;
  double test_accel_ftps2;  // memory only
  char sbas[10];            // "AUTO" or "OFF"
  char clock[10];           // "USER", "GPSRX" or "INTERNAL"
  int32_t start_month, start_day, start_year, start_hour, start_minute, start_second;
  int32_t position_source;  // 0 none, 1 the generator
};

struct PositionReference {
  int32_t altitude_ft;
  double longitude_deg;  // east positive
  double latitude_deg;   // north positive
};

struct AircraftSummary {
  char operator_[100];  // "operator" is a C++ keyword
  char type[100];
  char engine[100];
  char certification[100];
  char airworthiness[100];
  char cert_date[100];
  char expiration[100];
  char classification[100];
  char make[100];
  char year[100];
  char model[100];
  char serial[100];
  char registration[100];
  char owner[100];
  char street[100];
  char street2[100];
  char city[100];
  char state[100];
  char zip[100];
  int32_t military;
  char flight_id[10];
  char tail_number[10];
  char test_date[50];
  char test_time[50];
};

struct InstrumentIdentity {
  char calder_sn[100];
  char calder_exp[100];
  char brask_sn[100];
  char brask_exp[100];
  char pellam_sn[100];
  char pellam_exp[100];
};

extern AppSettings app_settings;
extern InstrumentPortSettings calder_link;
extern BraskPortSettings brask_link;
extern InstrumentPortSettings pellam_link;
extern GeneratorSettings generator_settings;
extern PositionReference position_reference;
extern AircraftSummary aircraft_summary;
extern InstrumentIdentity instrument_identity;

// The nineteen summary texts in their file and form order: X(key in the files, field).
// The one list behind varnel.cfg, the data-file trailers, the setup files and the forms.
#define VARNEL_SUMMARY_TEXTS(X)       \
  X("Operator", operator_)            \
  X("Type", type)                     \
  X("Engine", engine)                 \
  X("Certification", certification)   \
  X("Airworthiness", airworthiness)   \
  X("CertDate", cert_date)            \
  X("Expiration", expiration)         \
  X("Classification", classification) \
  X("Make", make)                     \
  X("Year", year)                     \
  X("Model", model)                   \
  X("Serial", serial)                 \
  X("Registration", registration)     \
  X("Owner", owner)                   \
  X("Street", street)                 \
  X("Street2", street2)               \
  X("City", city)                     \
  X("State", state)                   \
  X("Zip", zip)
inline constexpr std::size_t kSummaryTextCount = 19;
char (&summary_text(AircraftSummary& s, std::size_t index))[100];

// Bounded copy into a fixed text: at most N-1 bytes, always terminated.
template <std::size_t N>
void copy_text(char (&dst)[N], std::string_view src) {
  const std::size_t n = src.size() < N - 1 ? src.size() : N - 1;
  if (n) std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

// Zero-fills every record (program start; tests).
void reset_settings();

}  // namespace varnel
