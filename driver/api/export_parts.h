// The pieces the export table names besides the driver's own functions: the exports that
// do not follow the template, and the additions of those that do.
#pragma once

#include <cstddef>
#include <type_traits>

#include "driver/api/export_template.h"
#include "driver/api/sim_values.h"
#include "driver/brask/session.h"
#include "driver/codec/reply_codec.h"

namespace quorvin {

inline constexpr Variant kWriteDataExport{.abort_test = false, .trailing_wait = 0.08};
inline constexpr Variant kExtSquitterExport{.trailing_wait = 0.08};

// Sessions --------------------------------------------------------------------------
long open_slot(short number, const char* type, const char* part_number, const char* option, const char* bus,
               const char* primary, const char* secondary);
long store_serial_settings(short number, long baudrate, long databits, long parity, long stopbits);
long reset_slot(short number);
long close_slot(short number);
long describe_status_code(short number, long code, char* message);
long revision_of_instrument(brask::ViSession vi, char* software, char* firmware);
long revision_of_simulation(char* software, char* firmware);
long read_instrument_data(brask::ViSession vi, long count, char* buffer, long* got);

// Instrument set-up -----------------------------------------------------------------
long select_mode(short number, const char* mode);
long read_mode(short number, short* mode);
long set_port(short number, short port);
long read_port(short number, short* port);

// System ----------------------------------------------------------------------------
long set_serial_baud(short number, long baud);
long set_serial_data_bits(short number, short bits);
long set_serial_parity(short number, short parity);
long set_serial_stop_bits(short number, short bits);
long save_serial_settings(short number);
long read_powerup_time(short number, long* month, long* day, long* year, long* hour, long* minute, long* second);
long read_clock_time(short number, long* month, long* day, long* year, long* hour, long* minute, long* second);

// The same constant in every output.
template <auto Value>
struct SimAll {
  template <class... P>
  long operator()(P*... outputs) const {
    (sim_put(outputs, Value), ...);
    return 0;
  }
};
inline constexpr char kSimNoNumber[] = "- - - -";
inline constexpr char kSimNoError[] = "NONE";

// ADS-B Out -------------------------------------------------------------------------
// The history readers hand the ten data and time texts over joined by ";".
struct HistoryOfInstrument {
  long operator()(brask::ViSession vi, unsigned long* count, char* datastr, char* timestr,
                  short* channel) const;
  long operator()(brask::ViSession vi, unsigned long* count, char* datastr, char* timestr, short* channel,
                  short* type) const;
};
struct HistoryOfSimulation {
  long operator()(unsigned long* count, char* datastr, char* timestr, short* channel) const;
  long operator()(unsigned long* count, char* datastr, char* timestr, short* channel, short* type) const;
};
inline constexpr HistoryOfInstrument history_of_instrument{};
inline constexpr HistoryOfSimulation history_of_simulation{};

// A squitter measurement's simulated values into the fourteen outputs of its reader.
long sim_squitter(const SimExtSquitter& v, short* dataflag, char* data, long* cnttop, long* cntbtm, long* cntcomb,
                  double* currtop, double* mintop, double* maxtop, double* currbtm, double* minbtm, double* maxbtm,
                  double* currcomb, double* mincomb, double* maxcomb);
long ext_squitter_of_simulation(short fmt, short* dataflag, char* data, long* cnttop, long* cntbtm,
                                long* cntcomb, double* currtop, double* mintop, double* maxtop,
                                double* currbtm, double* minbtm, double* maxbtm, double* currcomb,
                                double* mincomb, double* maxcomb);

// Simulated answers taken from the record, output by output.
template <auto... Members>
struct SimOut {
  template <class... P>
  long operator()(P*... outputs) const {
    static_assert(sizeof...(P) == sizeof...(Members));
    (sim_put(outputs, sim_values.*Members), ...);
    return 0;
  }
};

// Simulated answers taken from one array of the record, element by element: all outputs,
// or only the first N.
template <auto Member, int N = -1>
struct SimEach {
  template <class... P>
  long operator()(P*... outputs) const {
    int i = 0;
    auto put = [&i](auto* out) {
      if (N < 0 || i < N) sim_put(out, (sim_values.*Member)[i]);
      ++i;
    };
    (put(outputs), ...);
    return 0;
  }
};

// Interrogator -----------------------------------------------------------------------
long read_generator_power(short number, short inst, double* top, double* bot);
long set_generator_top(short number, short inst, short port, short state, double dbm);
long select_pulse_measurement(short number, short instr, short measurement, double* result);
// The simulated interference pulse, the same on the interrogator and transponder sides.
using SimInterference =
    SimOut<&QuorvinSimValues::interference_amplitude, &QuorvinSimValues::interference_position,
           &QuorvinSimValues::interference_width, &QuorvinSimValues::interference_spacing,
           &QuorvinSimValues::interference_state, &QuorvinSimValues::interference_data,
           &QuorvinSimValues::interference_format>;
// Simulated answers that are more than values of the record.
long echo_of_simulation(short* delay_state, double* amp, double* delay);
long bottom_delay_of_simulation(double* delay);
long meas_mode_of_simulation(char* mode, char* sif, char* modes, char* mode4, char* mode5);
long uplink_data_of_simulation(short fmt, short* dataflag, char* data);
long pulse_of_simulation(double* freq, double* pwr, double* spacing, double* width);
long table_of_simulation(short* table, char* mode, double* range, double* reply, short* state, short* trigger,
                         char* source, short* efficiency);

// Mode S reply-table field builders, one per downlink format.
long build_df0(short number, unsigned short vs, unsigned short cc, unsigned short sl, unsigned short ri, long ac,
               unsigned long ap);
long build_df4(short number, unsigned short fs, unsigned short dr, unsigned short um, long ac, unsigned long ap);
long build_df5(short number, unsigned short fs, unsigned short dr, unsigned short um, unsigned short id,
               unsigned long ap);
long build_df11(short number, unsigned short ca, unsigned short ii, unsigned long aa);
long build_df16(short number, unsigned short vs, unsigned short sl, unsigned short ri, long ac, char* mv,
                unsigned long ap);
long build_df17(short number, unsigned short ca, unsigned short ii, unsigned long aa, char* me);
long build_df20(short number, unsigned short fs, unsigned short dr, unsigned short um, long ac, char* mb,
                unsigned long ap);
long build_df21(short number, unsigned short fs, unsigned short dr, unsigned short um, unsigned short id, char* mb,
                unsigned long ap);

// As SimOut while the last mode handed over is ADS-B Out; otherwise the idle path.
template <auto Member>
struct SimInAdsbo {
  template <class P>
  long operator()(P* output) const {
    if (brask::current_mode == brask::kModeAdsbo) sim_put(output, sim_values.*Member);
    return 0;
  }
};

// TACAN ------------------------------------------------------------------------------
// The direction word of the reply as 0 ("IN") or 1 ("OUT"); any other word gives -1010
// (the status reader) or -1007 (the velocity reader) in place of the status.
long tacan_sim_of_instrument(brask::ViSession vi, double* bearing, double* rate, long* velocity, long* accel,
                             short* direction, double* range);
long tacan_velocity_of_instrument(brask::ViSession vi, long* velocity, short* direction);
// The current ATCRBS and Mode S top values of the transponder's percent reply.
long percent_reply_of_simulation(double* top, double* btm);
// Transponder ------------------------------------------------------------------------
long read_burst(short number, short* state, short* count, short* intcnt, double* gap, long* squitter,
                short* squitter_count, short* burst_mode);
long set_burst_mode(short number, short burst_mode);
long read_transponder_mode(short number, short* transmode);
// The extended-squitter readers: mode-dependent, with the trailing wait.
inline constexpr Variant kDependentExtSquitter{.mode_dependent = true, .trailing_wait = 0.08};
// The interrogation table: the Mode S data handed over as text; simulated, the record's
// current table (none when its number names no table).
long trans_table_of_instrument(brask::ViSession vi, short* table, char* mode, short* state, unsigned char* data,
                               short* ulformat, long* address);
long trans_table_of_simulation(short* table, char* mode, short* state, unsigned char* data, short* ulformat,
                               long* address);
long trans_table_state_of_simulation(short* table, char* mode, short* state);
// Simulated replies: the double interrogation's first six top values, the reply timing, the
// squitters.
long reply_double_of_simulation(short channel, short transmode, double* currfirst, double* minfirst,
                                double* maxfirst, double* currsecond, double* minsecond, double* maxsecond);
long reply_timing_of_simulation(double* currdelay, double* mindelay, double* maxdelay, double* currjitter,
                                double* minjitter, double* maxjitter);
long squitter_of_simulation(short* dataflag, char* data, long* cnttop, long* cntbtm, long* cntcomb, double* currtop,
                            double* mintop, double* maxtop, double* currbtm, double* minbtm, double* maxbtm,
                            double* currcomb, double* mincomb, double* maxcomb);
long trans_ext_squitter_of_simulation(short type, short* dataflag, char* data, long* cnttop, long* cntbtm,
                                      long* cntcomb, double* currtop, double* mintop, double* maxtop,
                                      double* currbtm, double* minbtm, double* maxbtm, double* currcomb,
                                      double* mincomb, double* maxcomb);
// The SIF reading with its format text as a code (1 "IDEN", 2 "EMER", else 0).
long read_sif(short number, short* code, long* altitude, short* xpulse, short* fmt);
// One percent-reply value chosen by antenna, reply kind and interrogation type.
long read_percent_reply(short number, short antenna, short mode, short type, double* result);
// The simulated SLS pulse; the state only for the second pulse (setup 2).
long sls_pulse_of_simulation(char* mode, double* amplitude, double* position, double* width, short* error,
                             short* state, char* data, short setup);
// The simulated pulse variation, the same for the three variations.
using SimVariation =
    SimDropInst<SimOut<&QuorvinSimValues::var_pulse, &QuorvinSimValues::var_mode, &QuorvinSimValues::var_amplitude,
                       &QuorvinSimValues::var_position, &QuorvinSimValues::var_width, &QuorvinSimValues::var_state,
                       &QuorvinSimValues::var_data, &QuorvinSimValues::var_action>{}>;

// The interrogation-table field builder of uplink format Uf (0, 4, 11, 16, 20): the field
// values in the format's order, cut to their widths by the codec, and for UF 16 and 20 the
// MU/MA text last; the encoded data goes to the table.
struct UplinkFieldsBase {
  static constexpr std::size_t kUplinkTextMax = 63;  // characters of MU/MA text kept, the last ones
  static long send(brask::ViSession vi, codec::ModeSFieldSet& fields, const char* text);
};
template <unsigned short Uf>
struct UplinkFields : UplinkFieldsBase {
  template <class... A>
  long operator()(brask::ViSession vi, A... a) const {
    codec::ModeSFieldSet fields{Uf, {}};
    const char* text = nullptr;
    int k = 0;
    auto take = [&](auto v) {
      if constexpr (std::is_pointer_v<decltype(v)>)
        text = v;
      else
        fields.field[k++] = v;
    };
    (take(a), ...);
    return send(vi, fields, text);
  }
};
// The decoded readers: the table's Mode S data decoded with its address item after it; a
// reply or squitter decoded; simulated, empty and zero answers.
long table_field_of_instrument(brask::ViSession vi, char* parsed_data, short* msuf);
long table_field_of_simulation(char* parsed_data, short* msuf);
long reply_field_of_instrument(brask::ViSession vi, char* parsed_data);
long squitter_field_of_instrument(brask::ViSession vi, short* dataflag, char* parsed_data, long* cnttop,
                                  long* cntbtm, long* cntcomb, double* currtop, double* mintop, double* maxtop,
                                  double* currbtm, double* minbtm, double* maxbtm, double* currcomb, double* mincomb,
                                  double* maxcomb);
long ext_squitter_field_of_instrument(brask::ViSession vi, short type, short* dataflag, char* parsed_data,
                                      long* cnttop, long* cntbtm, long* cntcomb, double* currtop, double* mintop,
                                      double* maxtop, double* currbtm, double* minbtm, double* maxbtm,
                                      double* currcomb, double* mincomb, double* maxcomb);
long decoded_squitter_of_simulation(short* dataflag, char* parsed_data, long* cnttop, long* cntbtm, long* cntcomb,
                                    double* currtop, double* mintop, double* maxtop, double* currbtm, double* minbtm,
                                    double* maxbtm, double* currcomb, double* mincomb, double* maxcomb);

}  // namespace quorvin
