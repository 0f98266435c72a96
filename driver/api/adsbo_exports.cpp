// The ADS-B Out exports that add to the template: the history handed over as joined texts,
// and the simulated squitter measurement by kind.
#include <cstring>

#include "driver/api/export_parts.h"
#include "driver/brask/commands.h"
#include "driver/brask/text.h"

namespace quorvin {

namespace {

constexpr int kEntries = brask::kHistoryEntries;
using DataTable = char[kEntries][brask::kHistoryDataSize];
using TimeTable = char[kEntries][brask::kHistoryTimeSize];

// The ten texts joined by ";", nine separators always: empty entries give empty pieces.
// `joined` holds kEntries * size bytes (500 for the data, 200 for the times).
template <std::size_t Size>
void join(char* joined, const char (&table)[kEntries][Size]) {
  // A null output buffer writes nothing.
  if (!joined) return;
  std::size_t at = 0;
  for (int i = 0; i < kEntries; ++i) {
    // Each entry is bounded at Size - 1 bytes, even without a terminator. The worst case therefore
    // fills exactly kEntries * Size bytes: for Size 50, 10 × 49 bytes plus 9 separators plus the
    // terminator make 500.
    const std::size_t n = strnlen(table[i], Size - 1);
    std::memcpy(joined + at, table[i], n);
    at += n;
    // No separator follows the last entry.
    if (i < kEntries - 1) joined[at++] = ';';
  }
  joined[at] = '\0';
}

long read_history(brask::ViSession vi, unsigned long* count, char* datastr, char* timestr, short* channel,
                  short* type) {
  // Zero-filled tables make entries that the reader leaves untouched join as empty pieces.
  DataTable data = {};
  TimeTable time = {};
  // A type table selects the reader that also returns types.
  const long status = type ? brask::Brask_read_AdsbO_Meas_HistoryType(vi, count, data, time, channel, type)
                           : brask::Brask_read_AdsbO_Meas_History(vi, count, data, time, channel);
  // Both tables are joined whatever status the reader returned, and that status is passed on.
  join(datastr, data);
  join(timestr, time);
  return status;
}

long simulate_history(unsigned long* count, char* datastr, char* timestr, short* channel, short* type) {
  for (int i = 0; i < kEntries; ++i) {
    // Each output table is optional; a null one is skipped.
    if (count) count[i] = sim_values.history_count[i];
    if (channel) channel[i] = sim_values.history_channel[i];
    if (type) type[i] = sim_values.history_type[i];
  }
  join(datastr, sim_values.history_data);
  join(timestr, sim_values.history_time);
  return 0;
}

}  // namespace

// The form without types uses the reader that returns no types.
long HistoryOfInstrument::operator()(brask::ViSession vi, unsigned long* count, char* datastr, char* timestr,
                                     short* channel) const {
  return read_history(vi, count, datastr, timestr, channel, nullptr);
}
long HistoryOfInstrument::operator()(brask::ViSession vi, unsigned long* count, char* datastr, char* timestr,
                                     short* channel, short* type) const {
  // Without a type table the reply's types would have nowhere to go.
  static short unused[kEntries];
  return read_history(vi, count, datastr, timestr, channel, type ? type : unused);
}
long HistoryOfSimulation::operator()(unsigned long* count, char* datastr, char* timestr,
                                     short* channel) const {
  return simulate_history(count, datastr, timestr, channel, nullptr);
}
long HistoryOfSimulation::operator()(unsigned long* count, char* datastr, char* timestr, short* channel,
                                     short* type) const {
  return simulate_history(count, datastr, timestr, channel, type);
}

// Fills the three counts in the order top, bottom, combined, then nine values as current, minimum
// and maximum for top, bottom and combined.
long sim_squitter(const SimExtSquitter& v, short* dataflag, char* data, long* cnttop, long* cntbtm, long* cntcomb,
                  double* currtop, double* mintop, double* maxtop, double* currbtm, double* minbtm, double* maxbtm,
                  double* currcomb, double* mincomb, double* maxcomb) {
  sim_put(dataflag, v.dataflag);
  sim_put(data, v.data);
  long* const counts[] = {cnttop, cntbtm, cntcomb};
  for (int i = 0; i < 3; ++i) sim_put(counts[i], v.counts[i]);
  double* const values[] = {currtop, mintop, maxtop, currbtm, minbtm, maxbtm, currcomb, mincomb, maxcomb};
  for (int i = 0; i < 9; ++i) sim_put(values[i], v.values[i]);
  return 0;
}

long ext_squitter_of_simulation(short fmt, short* dataflag, char* data, long* cnttop, long* cntbtm,
                                long* cntcomb, double* currtop, double* mintop, double* maxtop,
                                double* currbtm, double* minbtm, double* maxbtm, double* currcomb,
                                double* mincomb, double* maxcomb) {
  // Kinds outside 1..11 have no simulated values: the idle path.
  if (fmt < 1 || fmt > 11) return 0;
  // Kind 1 reads the first entry of the simulated table, kind 11 the eleventh.
  return sim_squitter(sim_values.ext_squitter[fmt - 1], dataflag, data, cnttop, cntbtm, cntcomb, currtop, mintop,
                      maxtop, currbtm, minbtm, maxbtm, currcomb, mincomb, maxcomb);
}

}  // namespace quorvin
