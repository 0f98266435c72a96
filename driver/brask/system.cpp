// The system commands that do not fit a row: the baud rate written straight, the
// self-calibration data read block by block, and the serial numbers from two queries.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "driver/brask/command.h"
#include "driver/brask/commands.h"
#include "driver/brask/instrument_io.h"
#include "driver/brask/text.h"

namespace brask {

// Writes straight through io().write instead of Brask_writeInstrData, so no waittime is set. The
// count of bytes sent is discarded and only the write status is returned.
long Brask_Sys_Serial_Baudrate(ViSession vi, long baud) {
  // The value is cut to 32 bits before it is formatted, so a baud outside the int32 range is sent
  // wrapped.
  std::snprintf(OutBuffer, sizeof OutBuffer, ":SYST:SER:BAUD %ld\r\n", static_cast<long>(static_cast<std::int32_t>(baud)));
  std::uint32_t sent = 0;
  return io().write(vi, OutBuffer, static_cast<std::uint32_t>(std::strlen(OutBuffer)), &sent);
}

long Brask_read_Sys_SCalibration_Data(ViSession vi, char* data) {
  copy_bounded(OutBuffer, ":CAL:SELF:BLOC?");
  // Cleared first, so a failure on the first block leaves an empty string; with a null data the
  // instrument is still read.
  if (data) data[0] = '\0';
  std::size_t length = 0;
  long status = 0;
  for (int block = 0; block < kCalibrationBlocks; ++block) {
    waittime = 0.08;
    status = Brask_writeInstrData(vi, OutBuffer);
    if (failed(status)) return status;
    std::memset(InBuffer, 0, kInBufferSize - 1);
    std::uint32_t got = 0;
    status = io().read(vi, InBuffer, kCalibrationBlockSize, &got);
    if (failed(status)) return status;
    // got is clamped to the block size, so the view never reaches past what one read may deliver.
    std::string_view text(InBuffer, got < kCalibrationBlockSize ? got : kCalibrationBlockSize);
    const std::size_t marker = find_nocase(text, "; STAT=END");
    const std::size_t lf = text.find('\n');
    // The end marker, matched ignoring case, wins over LF. A block with an LF before the marker
    // keeps that LF in the appended text.
    if (marker != std::string_view::npos) {
      text = text.substr(0, marker);
    } else if (lf != std::string_view::npos) {
      text = text.substr(0, lf);
    }
    if (data) {
      copy_bounded(data + length, kCalibrationDataSize - length, text);
      length += text.size();
      // A newline is added after the last block only when it and the terminator still fit.
      if (marker != std::string_view::npos && length + 1 < kCalibrationDataSize) {
        data[length++] = '\n';
        data[length] = '\0';
      }
    }
    // The status of this block's read is returned, so a positive completion code reaches the
    // caller as success.
    if (marker != std::string_view::npos) return status;
  }
  return status;
}

// The instrument's serial number comes from one query and the six module numbers, in output order,
// from a second. A failure of the first query skips the second.
long Brask_read_System_SN(ViSession vi, char* instrument, char* digital, char* top, char* bottom,
                          char* generator, char* control, char* rear_io) {
  static constexpr Command kInstrument{.text = ":SYST:SNUM?", .reply_bytes = 100, .params = {out_text(1)}};
  static constexpr Command kModules{
      .text = ":SYST:MOD?",
      .reply_bytes = 100,
      .params = {out_text(1), out_text(2), out_text(3), out_text(4), out_text(5), out_text(6)}};
  const long status = run(kInstrument, vi, instrument);
  if (failed(status)) return status;
  return run(kModules, vi, digital, top, bottom, generator, control, rear_io);
}

}  // namespace brask
