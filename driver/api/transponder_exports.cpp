// The transponder exports that add to the template: the burst-mode and test-mode words
// turned into codes, and the burst-mode code turned into its word; the interrogation table
// and the reply measurements with their simulated answers, the SIF format word as a code and
// the percent-reply selector; the interrogation-table field builders and the readers that
// hand back the codec's decoded text; the simulated SLS pulse.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "driver/api/brask_exports.h"
#include "driver/api/export_parts.h"
#include "driver/brask/commands.h"
#include "driver/brask/text.h"
#include "driver/codec/interrogation_codec.h"

namespace quorvin {

namespace {

constexpr short kBurstNormal = 1;
constexpr short kBurstInfinite = 6;

// A slot the template hands to the driver (or to nothing, for another model).
bool connected_instrument(short number) {
  const QuorvinSlot* s = slot(number);
  return s && !s->simulated() && s->passes_connected_test();
}

// A slot whose reader ran: simulated, or connected to any model.
bool answered(short number) {
  const QuorvinSlot* s = slot(number);
  return s && (s->simulated() || s->passes_connected_test());
}

}  // namespace

long read_burst(short number, short* state, short* count, short* intcnt, double* gap, long* squitter,
                short* squitter_count, short* burst_mode) {
  char mode[brask::kValueSize] = {};
  auto forward = [&mode](brask::ViSession vi, short* st, short* n, short* ic, double* g, long* sq, short* sc,
                         short*) { return brask::Brask_read_Trans_Burst(vi, st, n, ic, g, sq, sc, mode); };
  auto sim = [](short* st, short* n, short* ic, double* g, long* sq, short* sc, short* bm) {
    SimOut<&QuorvinSimValues::burst_state, &QuorvinSimValues::burst_number, &QuorvinSimValues::burst_count,
           &QuorvinSimValues::burst_gap, &QuorvinSimValues::burst_squitter,
           &QuorvinSimValues::burst_squitter_count>{}(st, n, ic, g, sq, sc);
    sim_put(bm, kBurstInfinite);
    return 0L;
  };
  const long status =
      run_export(kDependent, forward, sim, number, state, count, intcnt, gap, squitter, squitter_count, burst_mode);
  if (status != kAbortFlagSet && connected_instrument(number))
    sim_put(burst_mode, std::strcmp(mode, "NORM") == 0 ? kBurstNormal : kBurstInfinite);
  return status;
}

long set_burst_mode(short number, short burst_mode) {
  auto forward = [](brask::ViSession vi, short code) {
    return brask::Brask_Trans_Burst_Mode(vi, code == kBurstInfinite ? "INF" : "NORM");
  };
  return run_export(kDependent, forward, kSetter, number, burst_mode);
}

// The first word found anywhere in the reply names the mode; "INTL" is looked for before
// "INT".
long read_transponder_mode(short number, short* transmode) {
  struct Word {
    const char* text;
    short code;
  };
  static constexpr Word kWords[] = {{"NORM", 1}, {"DOUB", 2}, {"BURS", 3}, {"INTL", 4},
                                    {"SLS", 5},  {"PAMP", 7}, {"INT", 6},  {"DIV", 8}};
  auto forward = [transmode](brask::ViSession vi, short*) {
    char text[brask::kValueSize] = {};
    const long status = brask::Brask_read_Trans_Mode(vi, text);
    for (const Word& w : kWords)
      if (brask::contains_nocase(text, w.text)) {
        sim_put(transmode, w.code);
        return status;
      }
    return invalid_parameter(2);
  };
  return run_export(kDependent, forward, kSimZero, number, transmode);
}

long trans_table_of_instrument(brask::ViSession vi, short* table, char* mode, short* state, unsigned char* data,
                               short* ulformat, long* address) {
  return brask::Brask_read_Trans_Table(vi, table, mode, state, reinterpret_cast<char*>(data), ulformat, address);
}

namespace {
const SimTransTable* current_trans_table() {
  const short t = sim_values.trans_table;
  return t >= 0 && t < kSimTransTables ? &sim_values.trans_tables[t] : nullptr;
}
}  // namespace

long trans_table_of_simulation(short* table, char* mode, short* state, unsigned char* data, short* ulformat,
                               long* address) {
  const SimTransTable* t = current_trans_table();
  if (!t) return 0;  // no such table: the idle path
  trans_table_state_of_simulation(table, mode, state);
  sim_put(reinterpret_cast<char*>(data), t->data);
  sim_put(ulformat, t->ulformat);
  sim_put(address, t->address);
  return 0;
}

long trans_table_state_of_simulation(short* table, char* mode, short* state) {
  const SimTransTable* t = current_trans_table();
  if (!t) return 0;
  sim_put(table, sim_values.trans_table);
  sim_put(mode, t->mode);
  sim_put(state, t->state);
  return 0;
}

long reply_double_of_simulation(short, short, double* currfirst, double* minfirst, double* maxfirst,
                                double* currsecond, double* minsecond, double* maxsecond) {
  return SimEach<&QuorvinSimValues::reply_top>{}(currfirst, minfirst, maxfirst, currsecond, minsecond, maxsecond);
}

long reply_timing_of_simulation(double* currdelay, double* mindelay, double* maxdelay, double* currjitter,
                                double* minjitter, double* maxjitter) {
  SimEach<&QuorvinSimValues::reply_delay>{}(currdelay, mindelay, maxdelay);
  return SimEach<&QuorvinSimValues::reply_jitter>{}(currjitter, minjitter, maxjitter);
}

long squitter_of_simulation(short* dataflag, char* data, long* cnttop, long* cntbtm, long* cntcomb, double* currtop,
                            double* mintop, double* maxtop, double* currbtm, double* minbtm, double* maxbtm,
                            double* currcomb, double* mincomb, double* maxcomb) {
  return sim_squitter(sim_values.trans_squitter, dataflag, data, cnttop, cntbtm, cntcomb, currtop, mintop, maxtop,
                      currbtm, minbtm, maxbtm, currcomb, mincomb, maxcomb);
}

long trans_ext_squitter_of_simulation(short type, short* dataflag, char* data, long* cnttop, long* cntbtm,
                                      long* cntcomb, double* currtop, double* mintop, double* maxtop,
                                      double* currbtm, double* minbtm, double* maxbtm, double* currcomb,
                                      double* mincomb, double* maxcomb) {
  if (type < 0 || type >= static_cast<short>(std::size(sim_values.trans_ext_squitter))) return 0;  // idle path
  return sim_squitter(sim_values.trans_ext_squitter[type], dataflag, data, cnttop, cntbtm, cntcomb, currtop,
                      mintop, maxtop, currbtm, minbtm, maxbtm, currcomb, mincomb, maxcomb);
}

long read_sif(short number, short* code, long* altitude, short* xpulse, short* fmt) {
  char format[brask::kValueSize] = {};
  auto forward = [&format](brask::ViSession vi, short* c, long* a, short* x, short*) {
    return brask::Brask_read_Trans_Meas_Sif(vi, c, a, x, format);
  };
  auto sim = [](short* c, long* a, short* x, short*) {
    return SimOut<&QuorvinSimValues::trans_sif_code, &QuorvinSimValues::trans_sif_altitude,
                  &QuorvinSimValues::trans_sif_xpulse>{}(c, a, x);
  };
  const long status = run_export(kDependent, forward, sim, number, code, altitude, xpulse, fmt);
  // A read ended at the term character completes with a positive code: that is a good read.
  if (status >= 0 && answered(number)) {
    short value = 0;
    if (brask::contains_nocase(format, "IDEN"))
      value = 1;
    else if (brask::contains_nocase(format, "EMER"))
      value = 2;
    sim_put(fmt, value);
  }
  return status;
}

long read_percent_reply(short number, short antenna, short mode, short type, double* result) {
  constexpr short kSingle = 1, kFirstOfDouble = 33, kSecondOfDouble = 34;
  if (antenna != 0 && antenna != 1) return invalid_parameter(2);
  if (type == kFirstOfDouble || type == kSecondOfDouble) {
    double v[6] = {};
    const long status = Quorvin2_read_Trans_Meas_Reply_Double(number, antenna, mode, &v[0], &v[1], &v[2], &v[3],
                                                              &v[4], &v[5]);
    sim_put(result, v[type == kFirstOfDouble ? 0 : 3]);
    return status;
  }
  if (type != kSingle) return invalid_parameter(4);
  double v[15] = {};
  auto* reader = antenna == 0 ? Quorvin2_read_Trans_Meas_Reply_Top : Quorvin2_read_Trans_Meas_Reply_Btm;
  const long status = reader(number, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10],
                             &v[11], &v[12], &v[13], &v[14]);
  // The current value of each reply kind: ATCRBS, Mode S, Mode 4, Mode 5, Mode 5 levels 1/2.
  struct Kind {
    short mode;
    int index;
  };
  static constexpr Kind kKinds[] = {{12, 0}, {5, 3}, {8, 6}, {10, 9}, {11, 12}};
  for (const Kind& k : kKinds)
    if (k.mode == mode) {
      sim_put(result, v[k.index]);
      return status;
    }
  return invalid_parameter(3);
}

// Interrogation-table field builders and decoded readers ----------------------------------

long UplinkFieldsBase::send(brask::ViSession vi, codec::ModeSFieldSet& fields, const char* text) {
  // The codec tidies the MU/MA text in place and takes its last 14 digits: a bounded copy of
  // the caller's last 63 characters leaves the caller's text as it was and the digits the same.
  char field_text[kUplinkTextMax + 1] = {};
  if (text) {
    const std::size_t length = std::strlen(text);
    const std::size_t skip = length > kUplinkTextMax ? length - kUplinkTextMax : 0;
    brask::copy_bounded(field_text, std::string_view(text + skip, length - skip));
  }
  const unsigned long address = 0;  // set on its own, never part of the data
  char data[100] = {};
  brask::copy_bounded(data, codec::Parse_Config_MS_UF_Interrogation(&fields, &address, field_text));
  return brask::Brask_Trans_Table_ModeS_Data(vi, data);
}

namespace {
constexpr std::size_t kTableFieldSize = 128;  // the decoded table data and its address item
constexpr std::size_t kDecodedSize = 128;     // more than any decoded reply of the codec

// The codec's decoded text of a reply or squitter read into `hex` (empty when the read did
// not fill it).
void decode_reply(char* parsed_data, const char* hex) {
  if (parsed_data) brask::copy_bounded(parsed_data, kDecodedSize, codec::Parse_Trans_MS_DF_Reply(hex));
}
}  // namespace

long table_field_of_instrument(brask::ViSession vi, char* parsed_data, short* msuf) {
  short table = 0, state = 0, uf = msuf ? *msuf : 0;
  char mode[brask::kValueSize] = {};
  // The codec rewrites a data text of the right length in place, 7 characters longer.
  char data[brask::kValueSize + 8] = {};
  long address = 0;
  const long status = brask::Brask_read_Trans_Table(vi, &table, mode, &state, data, &uf, &address);
  if (msuf) *msuf = uf;
  char text[kTableFieldSize];
  std::snprintf(text, sizeof text, "%s, ADDR=0x%06lX", codec::Parse_Read_MS_UF_Interrogation(uf, data),
                static_cast<unsigned long>(static_cast<std::uint32_t>(address)));
  if (parsed_data) brask::copy_bounded(parsed_data, kTableFieldSize, text);
  return status;
}

long table_field_of_simulation(char* parsed_data, short* msuf) {
  sim_put(parsed_data, "");
  sim_put(msuf, short{0});
  return 0;
}

long reply_field_of_instrument(brask::ViSession vi, char* parsed_data) {
  char hex[brask::kValueSize] = {};
  const long status = brask::Brask_read_Trans_Meas_ModeS_Reply(vi, hex);
  decode_reply(parsed_data, hex);
  return status;
}

long squitter_field_of_instrument(brask::ViSession vi, short* dataflag, char* parsed_data, long* cnttop,
                                  long* cntbtm, long* cntcomb, double* currtop, double* mintop, double* maxtop,
                                  double* currbtm, double* minbtm, double* maxbtm, double* currcomb, double* mincomb,
                                  double* maxcomb) {
  char hex[brask::kValueSize] = {};
  const long status = brask::Brask_read_Trans_Meas_ModeS_Squitter(vi, dataflag, hex, cnttop, cntbtm, cntcomb, currtop,
                                                                  mintop, maxtop, currbtm, minbtm, maxbtm, currcomb,
                                                                  mincomb, maxcomb);
  decode_reply(parsed_data, hex);
  return status;
}

long ext_squitter_field_of_instrument(brask::ViSession vi, short type, short* dataflag, char* parsed_data,
                                      long* cnttop, long* cntbtm, long* cntcomb, double* currtop, double* mintop,
                                      double* maxtop, double* currbtm, double* minbtm, double* maxbtm,
                                      double* currcomb, double* mincomb, double* maxcomb) {
  char hex[brask::kValueSize] = {};
  const long status = brask::Brask_read_Trans_Meas_ModeS_Ext_Squitter(vi, type, dataflag, hex, cnttop, cntbtm,
                                                                      cntcomb, currtop, mintop, maxtop, currbtm,
                                                                      minbtm, maxbtm, currcomb, mincomb, maxcomb);
  decode_reply(parsed_data, hex);
  return status;
}

long decoded_squitter_of_simulation(short* dataflag, char*, long* cnttop, long* cntbtm, long* cntcomb,
                                    double* currtop, double* mintop, double* maxtop, double* currbtm, double* minbtm,
                                    double* maxbtm, double* currcomb, double* mincomb, double* maxcomb) {
  return kSimZero(dataflag, cnttop, cntbtm, cntcomb, currtop, mintop, maxtop, currbtm, minbtm, maxbtm, currcomb,
                  mincomb, maxcomb);
}

long sls_pulse_of_simulation(char* mode, double* amplitude, double* position, double* width, short* error,
                             short* state, char* data, short setup) {
  SimOut<&QuorvinSimValues::sls_pulse_mode, &QuorvinSimValues::sls_pulse_amplitude,
         &QuorvinSimValues::sls_pulse_position, &QuorvinSimValues::sls_pulse_width,
         &QuorvinSimValues::sls_pulse_error, &QuorvinSimValues::sls_pulse_data>{}(mode, amplitude, position, width,
                                                                                   error, data);
  if (setup == 2) sim_put(state, sim_values.sls_pulse_state);
  return 0;
}

}  // namespace quorvin
