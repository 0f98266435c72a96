// The ADS-B Out readers that do not fit a row: the squitter history (read whole, parsed
// entry by entry) and the extended-squitter measurement by kind, whose reply conversion the
// transponder's squitter readers share.
#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <optional>

#include "driver/brask/command.h"
#include "driver/brask/commands.h"
#include "driver/brask/instrument_io.h"
#include "driver/brask/text.h"

namespace brask {

namespace {

long read_history(ViSession vi, const char* query_text, const HistoryTables& out) {
  copy_bounded(OutBuffer, query_text);
  long status = Brask_writeInstrData(vi, OutBuffer);
  if (failed(status)) return status;
  // The history comes in one piece of up to 1024 bytes, read as it is.
  constexpr std::uint32_t kHistoryBytes = 1024;
  std::memset(InBuffer, 0, sizeof InBuffer);
  std::uint32_t got = 0;
  status = io().read(vi, InBuffer, kHistoryBytes, &got);
  if (failed(status)) return status;
  parse_history(std::string_view(InBuffer, got), out);
  return status;
}

constexpr const char* kExtSquitterQueries[] = {
    ":ADSBO:MEAS:MODES:EXT:APOS?", ":ADSBO:MEAS:MODES:EXT:SPOS?",  ":ADSBO:MEAS:MODES:EXT:ACID?",
    ":ADSBO:MEAS:MODES:EXT:AVEL?", ":ADSBO:MEAS:MODES:EXT:ASTAT?", ":ADSBO:MEAS:MODES:EXT:TARG?",
    ":ADSBO:MEAS:MODES:EXT:AOP?",  ":ADSBO:MEAS:MODES:EXT:CAPOS?", ":ADSBO:MEAS:MODES:EXT:ACQ?",
    ":ADSBO:MEAS:MODES:EXT:EDR?",  ":ADSBO:MEAS:MODES:EXT:UNK?",
};

// Value n as a real, 0.0 for "--"; nullopt when it is no finite number.
std::optional<double> real_value(int n) {
  return std::strcmp(Buffer[n - 1], "--") == 0 ? 0.0 : finite_real(Buffer[n - 1]);
}

// A reading of both channels: the reply's own value n only when both channels have one.
std::optional<double> combined(double top, double bottom, int n) {
  if (top != 0.0 && bottom != 0.0) return real_value(n);
  return top == 0.0 ? bottom : top;
}

template <class T>
void put(T* out, T value) {
  if (out) *out = value;
}

}  // namespace

long Brask_read_AdsbO_Meas_History(ViSession vi, unsigned long count[kHistoryEntries],
                                   char data[kHistoryEntries][kHistoryDataSize],
                                   char time[kHistoryEntries][kHistoryTimeSize],
                                   short channel[kHistoryEntries]) {
  return read_history(vi, ":ADSBO:MEAS:MODES:EXT:HIST?", {count, data, time, channel, nullptr});
}

long Brask_read_AdsbO_Meas_HistoryType(ViSession vi, unsigned long count[kHistoryEntries],
                                       char data[kHistoryEntries][kHistoryDataSize],
                                       char time[kHistoryEntries][kHistoryTimeSize],
                                       short channel[kHistoryEntries], short type[kHistoryEntries]) {
  return read_history(vi, ":ADSBO:MEAS:MODES:EXT:HTYP?", {count, data, time, channel, type});
}

long read_squitter_measurement(ViSession vi, const char* query_text, short* dataflag, char* data, long* cnttop,
                               long* cntbtm, long* cntcomb, double* currtop, double* mintop, double* maxtop,
                               double* currbtm, double* minbtm, double* maxbtm, double* currcomb, double* mincomb,
                               double* maxcomb) {
  const long status = query(vi, query_text, 255);
  if (failed(status)) return status;

  // Every value is checked before any output is written: a number its output cannot hold
  // makes the whole reply malformed.
  std::optional<long> whole[4] = {integer_within(Buffer[0], SHRT_MIN, SHRT_MAX)};  // flag, 3 counts
  for (int i = 1; i < 4; ++i) whole[i] = integer_within(Buffer[1 + i], LONG_MIN, LONG_MAX);
  std::optional<double> reals[9];  // top and bottom current, minimum, maximum; then combined
  for (int i = 0; i < 6; ++i) reals[i] = real_value(6 + i);
  for (int i = 0; i < 3 && reals[i] && reals[3 + i]; ++i)
    reals[6 + i] = combined(*reals[i], *reals[3 + i], 12 + i);
  auto present = [](const auto& v) { return v.has_value(); };
  if (!std::all_of(std::begin(whole), std::end(whole), present) ||
      !std::all_of(std::begin(reals), std::end(reals), present))
    return kInterpretResponse;

  put(dataflag, static_cast<short>(*whole[0]));
  std::string_view hex = Buffer[1];
  if (contains_nocase(hex, "0x")) hex.remove_prefix(2);
  if (data) copy_bounded(data, kValueSize, hex);
  long* const counts[3] = {cnttop, cntbtm, cntcomb};
  for (int i = 0; i < 3; ++i) put(counts[i], *whole[1 + i]);
  double* const readings[9] = {currtop, mintop, maxtop, currbtm, minbtm, maxbtm, currcomb, mincomb, maxcomb};
  for (int i = 0; i < 9; ++i) put(readings[i], *reals[i]);
  return status;
}

long Brask_read_AdsbO_Meas_MS_Ext_Squitter(ViSession vi, short fmt, short* dataflag, char* data, long* cnttop,
                                           long* cntbtm, long* cntcomb, double* currtop, double* mintop,
                                           double* maxtop, double* currbtm, double* minbtm, double* maxbtm,
                                           double* currcomb, double* mincomb, double* maxcomb) {
  if (fmt < 1 || fmt > 11) return param_out_of_range(2);
  return read_squitter_measurement(vi, kExtSquitterQueries[fmt - 1], dataflag, data, cnttop, cntbtm, cntcomb,
                                   currtop, mintop, maxtop, currbtm, minbtm, maxbtm, currcomb, mincomb, maxcomb);
}

}  // namespace brask
