/*
 * Maps instrument, VISA and program status codes to message texts by a linear scan of
 * kErrorCodeTable, which ends at the row whose code is -1. The lookup returns a static buffer, so
 * each call overwrites the text returned by the previous one.
 */
#include <cstring>

#include "app/core/error_panel.h"

namespace varnel {

namespace {
// The statuses are signed 32-bit values; the instrument and VISA codes are written as the
// bit patterns they are known by.
constexpr int32_t hex(uint32_t pattern) { return static_cast<int32_t>(pattern); }
}  // namespace

// hex turns bit patterns with the top bit set into negative values, e.g. hex(0xBFFF0015) is below
// zero, so they compare against signed int32 statuses. Rows are searched in order and the first
// equal code wins. The -1 row must stay last, because the scan stops there.
const ErrorCodeEntry kErrorCodeTable[] = {
    {hex(0x3FFFFC01), "Instrument not initialized"},
    {hex(0xBFFC0800), "File open error"},
    {hex(0xBFFC0801), "File write error"},
    {hex(0xBFFC09F0), "Invalid configuration"},
    {hex(0xBFFC09F1), "Invalid command"},
    {hex(0xBFFC09F2), "NAC error"},
    {hex(0xBFFC09F3), "SRQ error"},
    {hex(0xBFFC09F4), "No data error"},
    {hex(0xBFFF0000), "System error"},
    {hex(0xBFFF000E), "Invalid session handle"},
    {hex(0xBFFF000F), "Resource already locked"},
    {hex(0xBFFF0011), "Resource not present"},
    {hex(0xBFFF001D), "Attribute not supported"},
    {hex(0xBFFF001E), "Attribute state not supported"},
    {hex(0xBFFF0012), "Invalid resource string"},
    {hex(0xBFFF0013), "Access mode invalid"},
    {hex(0xBFFF0015), "Timeout error"},
    {hex(0xBFFF0034), "Write protocol error"},
    {hex(0xBFFF0035), "Read protocol error"},
    {hex(0xBFFF0036), "Output protocol error"},
    {hex(0xBFFF0037), "Input protocol error"},
    {hex(0xBFFF0038), "Bus Error"},
    {hex(0xBFFF003A), "Invalid setup"},
    {hex(0xBFFF003C), "Insufficient system resource"},
    {hex(0xBFFF005F), "No listeners condition"},
    {hex(0xBFFF0060), "Incorrect interface"},
    {hex(0xBFFF0067), "Operation is not supported"},
    {hex(0xBFFF0071), "User buffer size error"},
    {hex(0xBFFF0072), "Resource inaccessible"},
    {hex(0xBFFF00A6), "Session handle error"},
    {hex(0xBFFF00A7), "Remote instrument does not exist"},
    {hex(0xBFFF00A8), "Access denied"},
    {-1023, "Incorrect instrument selected"},
    {-1021, "Command not supported"},
    {-1015, "Parameter 11 out-of-range"},
    {-1014, "Parameter 10 out-of-range"},
    {-1013, "Parameter 9 out-of-range"},
    {-1012, "Parameter 8 out-of-range"},
    {-1011, "Parameter 7 out-of-range"},
    {-1010, "Parameter 6 out-of-range"},
    {-1009, "Parameter 5 out-of-range"},
    {-1008, "Parameter 4 out-of-range"},
    {-1007, "Parameter 3 out-of-range"},
    {-1006, "Parameter 2 out-of-range"},
    {-1005, "Parameter 1 out-of-range"},
    {-1002, "Device not installed"},
    {-1001, "Invalid device selected"},
    {-1000, "Function not available"},
    {-16, "Error: Cannot create PdfDoc object."},
    {-15, "Setup Error: Ensure that the transponder switch is set to 'ALT'."},
    {-14, "Warning: Increase delay time.  Delay time has expired, and NACP is not within AC20-165 specification."},
    {-13,
     "Pellam Error: Ethernet setting error.  Ensure ethernet cable is connected and Pellam simulation is not "
     "running."},
    {-12, "Pellam Error: Ensure RS232 is connected and Pellam simulation is not running."},
    {-11, "Calder RS232 not found"},
    {-10, "Brask RS232 not found"},
    {-6, "PELLAM RS232 error"},
    {-5, "Calder RS232 initialization error"},
    {-4, "Brask RS232 initialization error"},
    {-3, "PELLAM Ethernet initialization error"},
    {-2, "PELLAM RS232 initialization error"},
    {-1, ""},
};

const char* error_message_for_code(int32_t code) {
  static char buffer[256];
  // Clearing first makes an unknown code return an empty string rather than the previous message.
  std::memset(buffer, 0, sizeof buffer);
  // The terminator row is never compared, so -1 finds nothing.
  for (const ErrorCodeEntry* row = kErrorCodeTable; row->code != -1; ++row) {
    if (row->code == code) {
      // At most 255 bytes are copied, so the last byte stays zero from the memset and the text is
      // always terminated.
      std::memcpy(buffer, row->text, sizeof buffer - 1);
      break;
    }
  }
  return buffer;
}

}  // namespace varnel
