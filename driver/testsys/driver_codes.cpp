/*
 * Holds each driver's table of status texts, built from one shared block of rows, and copies a
 * revision or a table's text into a caller's kMessage buffer, truncated by snprintf. The 34401A
 * table adds its calibration and data rows. The 3478A table adds parameters 9..15 in its own
 * numbering and the configuration error. The card table adds the configuration error and two
 * platform io errors, and the last two are served only for the 7821.
 */
#include "driver/testsys/driver_codes.h"

#include <cstdio>
#include <string>

namespace quorvin::testsys {

namespace {

using varnel::io::StatusText;

// The argument is stringized into the text: 3 gives code param_error(3), which is 0xBFFC0003, with
// the text Parameter 3 out of range.
#define QUORVIN_PARAM_ROWS(N) {param_error(N), "ERROR: Parameter " #N " out of range"}

// Rows every driver has; the codes are unique, so the order of a search does not matter.
#define QUORVIN_BASE_ROWS                                                                        \
  {kIdQueryNotSupported, "WARNING: ID Query not supported"},                                    \
      {kResetNotSupported, "WARNING: Reset not supported"},                                     \
      {kSelfTestNotSupported, "WARNING: Self-test not supported"},                              \
      {kErrorQueryNotSupported, "WARNING: Error Query not supported"},                          \
      {kRevisionQueryNotSupported, "WARNING: Revision Query not supported"},                    \
      QUORVIN_PARAM_ROWS(1), QUORVIN_PARAM_ROWS(2), QUORVIN_PARAM_ROWS(3), QUORVIN_PARAM_ROWS(4), \
      QUORVIN_PARAM_ROWS(5), QUORVIN_PARAM_ROWS(6), QUORVIN_PARAM_ROWS(7), QUORVIN_PARAM_ROWS(8), \
      {kIdentityQueryFailed, "ERROR: Identification query failed"},                             \
      {kInterpretingResponse, "ERROR: Interpreting instrument response"},                       \
      {kFileOpen, "ERROR: Opening the specified file"},                                         \
      {kFileWrite, "ERROR: Writing to the specified file"},                                     \
      {kInterpretReply, "ERROR: Interpreting the instrument's response"}

constexpr StatusText kMeter34401[] = {
    QUORVIN_BASE_ROWS,
    {kSecurityCodeTooLong, "ERROR: Security code too long"},
    {kStampTooLong, "ERROR: STAMP TOO LONG"},
    {kDataOutOfRange, "ERROR: Data outoff range."},
};

// Only parameters 1..8 have param_error rows, so param_error(9) has no text here.
constexpr StatusText kMeter3478[] = {
    QUORVIN_BASE_ROWS,
    // This meter numbers its higher parameters from 0xBFFC0800.
    {make_status(0xBFFC0809), "ERROR: Parameter 9 out of range"},
    {make_status(0xBFFC080A), "ERROR: Parameter 10 out of range"},
    {make_status(0xBFFC080B), "ERROR: Parameter 11 out of range"},
    {make_status(0xBFFC080C), "ERROR: Parameter 12 out of range"},
    {make_status(0xBFFC080D), "ERROR: Parameter 13 out of range"},
    {make_status(0xBFFC080E), "ERROR: Parameter 14 out of range"},
    {make_status(0xBFFC080F), "ERROR: Parameter 15 out of range"},
    {kConfigurationError, "ERROR: Instrument configuration error"},
};

// The cards' and relay units' table: the 7821 card has the last two rows as well.
constexpr StatusText kCards[] = {
    QUORVIN_BASE_ROWS,
    {kConfigurationError, "ERROR: Instrument configuration error"},
    {varnel::io::kErrorInputProtocol, "ERROR: Input protocol violation"},
    {varnel::io::kErrorInvObject, "ERROR: Invalid session handle"},
};

#undef QUORVIN_BASE_ROWS
#undef QUORVIN_PARAM_ROWS

}  // namespace

void layer_revisions(const char* prefix, const char* driver_text, const char* instrument_text,
                     char* driver_revision, char* instrument_revision) {
  const std::string driver_full = std::string(prefix) + driver_text;
  const std::string instrument_full = std::string("NA:") + instrument_text;
  // Both outputs are cut at kMessage - 1 characters by snprintf.
  std::snprintf(driver_revision, kMessage, "%s", driver_full.c_str());
  std::snprintf(instrument_revision, kMessage, "%s", instrument_full.c_str());
}

bool layer_text(Status code, std::span<const StatusText> table, char* message) {
  // This is a linear search: the first matching row is copied, and message is left untouched when
  // none matches.
  for (const StatusText& row : table) {
    if (row.code == code) {
      std::snprintf(message, kMessage, "%s", row.text);
      return true;
    }
  }
  return false;
}

std::span<const StatusText> hp34401a_texts() { return kMeter34401; }
std::span<const StatusText> hp3478a_texts() { return kMeter3478; }
std::span<const StatusText> card_texts(bool with_7821_rows) {
  std::span<const StatusText> all = kCards;
  // The last two rows are the platform io errors. Example: 18 shared rows plus 3 make 21, of which
  // 19 are kept without the 7821 rows.
  return with_7821_rows ? all : all.first(all.size() - 2);
}

}  // namespace quorvin::testsys
