// The decoded parameters of a static test: one record per parameter, in four stores
// (ADS-B and UAT, airborne and surface) of five groups each. Group and index of a record
// are fixed: the tables, the analysis, the report and its verdicts address records by
// them.
#pragma once

#include <cstdint>

namespace varnel {

struct DecodedParam {
  int32_t value;
  char text[50];
  int32_t address;
  int32_t type_code;
  int32_t subtype;  // -1 when the message's subtype was not read
  int32_t present;
  int32_t ok;  // written by the static analysis only
};

enum class ParamGroup : int { Address, Physical, Position, Quality, Misc };

enum AddressRecord : int { kModeSAddress, kFlightId, kMopsVersion, kUatIn, kEsIn, kModeACode, kAddressRecords };
enum PhysicalRecord : int {
  kEmitterCategory,
  kLengthWidth,
  kAntennaLonOffset,
  kAntennaLatOffset,
  kAntennaTested,
  kPhysicalRecords
};
enum PositionRecord : int {
  kAirGroundState,
  kBaroAltitude,
  kGeoAltitude,
  kVerticalRate,
  kTrueHeading,
  kMagneticHeading,
  kReportedLatitude,
  kReportedLongitude,
  kTrueAirspeed,
  kIndicatedAirspeed,
  kVelocityEw,
  kVelocityNs,
  kPositionCheck,
  kAltitudeCheck,
  kUf4Altitude,  // ADS-B stores only
  kPositionRecords
};
enum QualityRecord : int { kNicBaro, kNic, kNacp, kNacv, kSda, kSilSupplement, kSil, kGva, kQualityRecords };
enum MiscRecord : int { kTcasStatus, kTcasRa, kEmergency, kIdentSwitch, kMovement, kMiscRecords };

struct DecodedParamStore {
  DecodedParam address_group[kAddressRecords];
  DecodedParam physical_group[kPhysicalRecords];
  DecodedParam position_group[kPositionRecords];
  DecodedParam quality_group[kQualityRecords];
  DecodedParam misc_group[kMiscRecords];
  // Records in use: the UAT stores have no UF4 altitude (14 position records), only the
  // ADS-B surface store has the movement (5 misc records).
  int32_t position_count;
  int32_t misc_count;

  // Record index of the group, nullptr outside the records in use.
  DecodedParam* record(ParamGroup group, int index);
  // Zeroes every record in use.
  void clear();

  DecodedParam& mode_s_address() { return address_group[kModeSAddress]; }
  DecodedParam& flight_id() { return address_group[kFlightId]; }
  DecodedParam& mops_version() { return address_group[kMopsVersion]; }
  DecodedParam& uat_in() { return address_group[kUatIn]; }
  DecodedParam& es_in() { return address_group[kEsIn]; }
  DecodedParam& mode_a_code() { return address_group[kModeACode]; }
  DecodedParam& emitter_category() { return physical_group[kEmitterCategory]; }
  DecodedParam& length_width() { return physical_group[kLengthWidth]; }
  DecodedParam& antenna_lon_offset() { return physical_group[kAntennaLonOffset]; }
  DecodedParam& antenna_lat_offset() { return physical_group[kAntennaLatOffset]; }
  DecodedParam& antenna_tested() { return physical_group[kAntennaTested]; }
  DecodedParam& air_ground_state() { return position_group[kAirGroundState]; }
  DecodedParam& baro_altitude() { return position_group[kBaroAltitude]; }
  DecodedParam& geo_altitude() { return position_group[kGeoAltitude]; }
  DecodedParam& vertical_rate() { return position_group[kVerticalRate]; }
  DecodedParam& true_heading() { return position_group[kTrueHeading]; }
  DecodedParam& magnetic_heading() { return position_group[kMagneticHeading]; }
  DecodedParam& reported_latitude() { return position_group[kReportedLatitude]; }
  DecodedParam& reported_longitude() { return position_group[kReportedLongitude]; }
  DecodedParam& true_airspeed() { return position_group[kTrueAirspeed]; }
  DecodedParam& indicated_airspeed() { return position_group[kIndicatedAirspeed]; }
  DecodedParam& velocity_ew() { return position_group[kVelocityEw]; }
  DecodedParam& velocity_ns() { return position_group[kVelocityNs]; }
  DecodedParam& position_check() { return position_group[kPositionCheck]; }
  DecodedParam& altitude_check() { return position_group[kAltitudeCheck]; }
  DecodedParam& uf4_altitude() { return position_group[kUf4Altitude]; }
  DecodedParam& nic_baro() { return quality_group[kNicBaro]; }
  DecodedParam& nic() { return quality_group[kNic]; }
  DecodedParam& nacp() { return quality_group[kNacp]; }
  DecodedParam& nacv() { return quality_group[kNacv]; }
  DecodedParam& sda() { return quality_group[kSda]; }
  DecodedParam& sil_supplement() { return quality_group[kSilSupplement]; }
  DecodedParam& sil() { return quality_group[kSil]; }
  DecodedParam& gva() { return quality_group[kGva]; }
  DecodedParam& tcas_status() { return misc_group[kTcasStatus]; }
  DecodedParam& tcas_ra() { return misc_group[kTcasRa]; }
  DecodedParam& emergency() { return misc_group[kEmergency]; }
  DecodedParam& ident_switch() { return misc_group[kIdentSwitch]; }
  DecodedParam& movement() { return misc_group[kMovement]; }
};

extern DecodedParamStore adsb_airborne_store;
extern DecodedParamStore adsb_surface_store;
extern DecodedParamStore uat_airborne_store;
extern DecodedParamStore uat_surface_store;

// Copies text into a record's text, cut to 49 characters.
void set_param_text(DecodedParam& param, const char* text);

}  // namespace varnel
