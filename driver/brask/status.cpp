/*
 * Maps each driver status code to its text through one constant table, kTexts, that both lookups
 * read. status_text scans it for an exact code and returns nullptr when none matches.
 * describe_status passes the whole table to the I/O layer's describe_from_table, which fills the
 * caller's buffer. A code added to the table therefore becomes visible to both.
 */
#include "driver/brask/status.h"

#include "platform/io/driver_status.h"

namespace brask {

namespace {

// Only parameters 1 to 11 have texts here, so a param_out_of_range code for 12 or more falls
// through to the caller's fallback.
constexpr varnel::io::StatusText kTexts[] = {
    {kIdQueryNotSupported, "WARNING: ID Query not supported"},
    {kResetNotSupported, "WARNING: Reset not supported"},
    {kSelfTestNotSupported, "WARNING: Self-test not supported"},
    {kErrorQueryNotSupported, "WARNING: Error Query not supported"},
    {kRevisionQueryNotSupported, "WARNING: Revision Query not supported"},
    {param_out_of_range(1), "ERROR: Parameter 1 out of range"},
    {param_out_of_range(2), "ERROR: Parameter 2 out of range"},
    {param_out_of_range(3), "ERROR: Parameter 3 out of range"},
    {param_out_of_range(4), "ERROR: Parameter 4 out of range"},
    {param_out_of_range(5), "ERROR: Parameter 5 out of range"},
    {param_out_of_range(6), "ERROR: Parameter 6 out of range"},
    {param_out_of_range(7), "ERROR: Parameter 7 out of range"},
    {param_out_of_range(8), "ERROR: Parameter 8 out of range"},
    {param_out_of_range(9), "ERROR: Parameter 9 out of range"},
    {param_out_of_range(10), "ERROR: Parameter 10 out of range"},
    {param_out_of_range(11), "ERROR: Parameter 11 out of range"},
    {kIdentityQueryFailed, "ERROR: Identification query failed"},
    {kEchoedCommand, "ERROR: Interpreting instrument response"},
    {kFileOpen, "ERROR: Opening the specified file"},
    {kFileWrite, "ERROR: Writing to the specified file"},
    {kInterpretResponse, "ERROR: Interpreting the instrument's response"},
    {kConfigurationError, "ERROR: Instrument configuration error"},
    {kNotInThisMode, "ERROR: Command not allowed in this mode"},
    // Without texts of their own these two would read "Unknown Error", hiding what happened.
    {kNak, "ERROR: Instrument answered NAK"},
    {kNoCompletion, "ERROR: Operation not completed by the instrument"},
};

}  // namespace

// A linear scan that returns the first row with an equal code, so a duplicated code would only
// ever show its first text.
const char* status_text(long status) {
  for (const auto& r : kTexts)
    if (r.code == status) return r.text;
  return nullptr;
}

// Both the result and the message format come from describe_from_table, which reads the same table
// as status_text.
bool describe_status(long status, char* message, std::size_t capacity) {
  return varnel::io::describe_from_table(status, kTexts, message, capacity);
}

}  // namespace brask
