// Small shared helpers of the analyses, tables, sequences and summary panels: NACp bound,
// cell marks, position texts, great-circle geometry, flight-ID check, dates, text search
// and trimming, reply fields.
#pragma once

#include <cstdint>
#include <string_view>

namespace varnel {

inline constexpr double kDegToRad = 0.017453292519943295;
inline constexpr double kEarthRadiusM = 6372797.560856;
inline constexpr double kEarthRadiusKm = 6372.797561;
inline constexpr double kKmToNmi = 0.5399568034557235;
inline constexpr double kFeetPerMetre = 3.2808398950131235;
inline constexpr double kBadPosition = -99999.0;

// Cell marks of set_cell_status.
inline constexpr int kCellFail = 0;   // "X" in red
inline constexpr int kCellPass = 1;   // "OK" in green
inline constexpr int kCellReset = 4;  // "- - - -" in black

// EPU bound in metres of a NACp category; 0.0 for 0, 12..15 and anything else.
double nacp_epu_bound(int nacp);

// Writes the mark of kind into the table cell (text colour first, then the text).
void set_cell_status(int panel, int control, int column, int row, int kind);

// Signed degrees from a position text, or kBadPosition.
double parse_lat_lon(std::string_view text);

// Position text in the format of app_settings.position_format; axis 1 longitude, else
// latitude. Points into a static 20-byte buffer, overwritten by the next call. Angles
// that are not finite or of 1000 degrees or more give "--".
const char* format_lat_lon(double degrees, int axis);

// Haversine distance in metres.
double great_circle_distance(double lat1, double lon1, double lat2, double lon2);
// Range in nautical miles and initial bearing (-180..180) from point 1 to point 2.
void great_circle_range_bearing(double lat1, double lon1, double lat2, double lon2, double* range_nmi,
                                double* bearing_deg);
// Destination from point 1 after range (nmi) on bearing; longitude not normalised.
void great_circle_destination(double lat1, double lon1, double range_nmi, double bearing_deg, double* lat2,
                              double* lon2);

// "35000+250" -> 35250; without a plus sign the integer value of the text.
int sum_plus_terms(std::string_view text);

// Waits while keeping the user interface alive; returns at once when abort_flag is set.
void wait_seconds(double seconds);

// Verdict 0..5 of an aircraft identification; form receives 0, 1 or 2.
int classify_flight_id(std::string_view text, int* form);

// month, day, year (four digits), in the order of the system date.
struct DateRecord {
  int32_t month;
  int32_t day;
  int32_t year;
};
void previous_day(DateRecord& date);

// True when needle occurs in hay, ASCII letters compared without regard to case.
bool contains_nocase(std::string_view hay, std::string_view needle);
// Where needle occurs first in hay at or after from, compared so; npos when it does not.
std::size_t find_nocase(std::string_view hay, std::string_view needle, std::size_t from = 0);
// text without leading and trailing white space (blank, tab, CR, LF, VT, FF).
std::string_view trim(std::string_view text);

// Fields of a comma-separated instrument reply; the last one loses its final character
// (the reply's line end). Longer fields are cut to 19 characters, fields past the 20th
// are dropped.
struct ReplyFields {
  static constexpr int kCount = 20;
  static constexpr int kSize = 20;
  char field[kCount][kSize];
};
const ReplyFields& split_reply_fields(std::string_view reply);

// "HH:MM:SS" of an elapsed time in seconds, each part truncated.
void format_elapsed_time(double seconds, char (&text)[32]);

}  // namespace varnel
