// What a simulated slot answers: one record for the library, shared by both slots and
// never written by an export (simulated setters store nothing).
#pragma once

#include "driver/brask/reply.h"

namespace quorvin {

struct SimExtSquitter {
  short dataflag = 0;
  char data[80] = {};
  long counts[3] = {};    // top, bottom, combined
  double values[9] = {};  // current, minimum, maximum of top, bottom and combined
};

// One reply table of the interrogator side.
struct SimReplyTable {
  char mode[10] = {};
  char source[10] = {};
  double range = 0.0;
  double reply = 0.0;
  short state = 0;
  short trigger = 0;
  short efficiency = 0;
};
inline constexpr int kSimReplyTables = 19;  // table numbers 0 to 18

// One interrogation table of the transponder side.
struct SimTransTable {
  char mode[80] = {};
  short state = 0;
  char data[80] = {};
  short ulformat = 0;
  long address = 0;
};
inline constexpr int kSimTransTables = 13;  // table numbers 0 to 12

struct QuorvinSimValues {
  // ADS-B Out
  unsigned long history_count[brask::kHistoryEntries] = {};
  char history_data[brask::kHistoryEntries][brask::kHistoryDataSize] = {};
  char history_time[brask::kHistoryEntries][brask::kHistoryTimeSize] = {};
  short history_channel[brask::kHistoryEntries] = {};
  short history_type[brask::kHistoryEntries] = {};
  short history_state = 0;
  short history_sync = 0;
  short history_length = 0;
  short averaging_time = 0;
  double average_power = 0.0;
  short setup_channel = 0;
  short setup_pulse = 0;
  char setup_modes[80] = {};
  SimExtSquitter ext_squitter[11];  // kinds 1 to 11

  // Interrogator: generator
  double gen_frequency = 0.0;
  double gen_top_power = 0.0;
  double gen_bottom_power = 0.0;
  short gen_control = 0;
  char cw_offset[80] = {};
  // echo
  double echo_amplitude = 0.0;
  double echo_delay = 0.0;
  short echo_state = 0;
  // gates and delays
  short gate_state = 0;
  short suppressor_in = 0;
  double bottom_delay = 0.0;
  // triggers
  short trigger_in = 0;
  double trigger_in_delay = 0.0;
  short trigger_out_target = 0;
  short trigger_out_location = 0;
  double trigger_out_position = 0.0;
  // transponder suppressor pulse
  short suppressor_state = 0;
  double suppressor_amplitude = 0.0;
  double suppressor_width = 0.0;
  double suppressor_position = 0.0;
  // measurement set-up; PRF of SIF, Mode S, Mode 4, Mode 5 replies
  short samples = 0;
  short channel = 0;
  char meas_mode[80] = {};
  double prf[4] = {};
  char pulse_id[80] = {};
  // pulse measurements: current, minimum, maximum and the deviation of each
  double pulse_frequency[6] = {};
  double pulse_envelope[6] = {};
  double pulse_ripple[6] = {};
  double pulse_rise[6] = {};
  double pulse_fall[6] = {};
  double pulse_width10[6] = {};
  double pulse_width50[6] = {};
  double pulse_width90[6] = {};
  double pulse_sspacing[6] = {};
  double pulse_spacing[6] = {};  // selected reply spacing
  // pulse variation
  char var_mode[80] = {};
  char var_pulse[80] = {};
  double var_amplitude = 0.0;
  double var_position = 0.0;
  double var_width = 0.0;
  short var_state = 0;
  long var_data = 0;
  char var_action[80] = {};
  // interference pulse
  double interference_amplitude = 0.0;
  double interference_position = 0.0;
  double interference_width = 0.0;
  double interference_spacing = 0.0;
  short interference_state = 0;
  char interference_data[10] = {};
  char interference_format[10] = {};
  // reply tables: the current table, the tables, the received-reply flags and the entries
  short current_table = 0;
  SimReplyTable tables[kSimReplyTables];
  short received[9] = {};
  long sif_code = 0;
  long sif_actual_code = 0;
  long sif_altitude = 0;
  short sif_format = 0;
  short sif_xpulse = 0;
  char sif_source[80] = {};
  long modes_address = 0;
  char modes_data[30] = {};
  short modes_dlformat = 0;
  short modes_ulformat = 0;
  short mode4_slot = 0;
  char mode4_source[80] = {};
  // squitter
  short squitter_state = 0;
  double squitter_rate = 0.0;
  double squitter_range = 0.0;

  // transponder reply measurements: sample count, delay (current, minimum, maximum) and the
  // fifteen top percent-reply values (current, minimum, maximum of ATCRBS, Mode S, Mode 4,
  // Mode 5 and Mode 5 levels 1/2)
  short reply_samples = 0;
  double reply_delay[3] = {};
  double reply_top[15] = {};

  // TACAN: suppressor location, reference bursts, operating mode, rise time, interrogation,
  // measurement, simulated signal, generator, self trigger, modulation, pulses (amplitude 1,
  // amplitude 2, width, spacing), reply options, ident
  short tacan_supp_location = 0;
  char arb_mode[10] = {};
  short arb_count = 0;
  double arb_position = 0.0;
  short arb_state = 0;
  short mrb_count = 0;
  double mrb_position = 0.0;
  short mrb_state = 0;
  char tacan_op_mode[10] = {};
  char tacan_rise_time[10] = {};
  short tacan_int_type = 0;
  short tacan_int_rate = 0;
  short tacan_meas_mode = 0;
  double tacan_meas_range = 0.0;
  double tacan_bearing = 0.0;
  double tacan_bearing_rate = 0.0;
  long tacan_velocity = 0;
  long tacan_accel = 0;
  short tacan_direction = 0;
  double tacan_range = 0.0;
  short tacan_range_offset = 0;
  double tacan_rx_frequency = 0.0;
  short tacan_channel = 0;
  short tacan_gen_mode = 0;
  double tacan_channel_offset = 0.0;
  short self_trigger = 0;
  long tacan_mod15 = 0;
  long tacan_mod135 = 0;
  double tacan_mod_offset = 0.0;
  long tacan_phase = 0;
  double tacan_reply_pulse[4] = {};
  double tacan_int_pulse[4] = {};
  short tacan_efficiency = 0;
  short tacan_equalizer = 0;
  short tacan_diversity = 0;
  long tacan_squitter = 0;
  double ident_char = 0.0;
  double ident_dash = 0.0;
  double ident_dot = 0.0;
  double ident_space = 0.0;
  double ident_rate = 0.0;
  char ident_code[10] = {};
  long ident_mode = 0;
  // Transponder: generator, bursts, spacing, interlace, diversity, PRFs
  short trans_channel = 0;
  short burst_state = 0;
  short burst_number = 0;
  short burst_count = 0;  // interrogations per burst
  short burst_squitter_count = 0;
  double burst_gap = 0.0;
  long burst_squitter = 0;
  double double_spacing = 0.0;
  short interlace_ratio = 0;
  double diversity_delay = 0.0;
  char diversity_sls[80] = {};
  char diversity_m5pulse[80] = {};
  short trans_prf[4] = {};  // normal, burst, double, interlace
  // Transponder: interrogation table (the current table, the tables, the address source)
  short trans_table = 0;
  SimTransTable trans_tables[kSimTransTables];
  short address_source = 0;
  // Transponder reply measurements besides the top percent reply and the delay above: the
  // fifteen bottom values, jitter (current, minimum, maximum), SIF, squitters (the Mode S
  // squitter and the extended squitters of types 0 to 6)
  double reply_bottom[15] = {};
  double reply_jitter[3] = {};
  short trans_sif_code = 0;
  long trans_sif_altitude = 0;
  short trans_sif_xpulse = 0;
  SimExtSquitter trans_squitter;
  SimExtSquitter trans_ext_squitter[7];
  // Transponder: SLS channel and pulse, suppression pulse, interrogator SLS
  short sls_channel = 0;
  char inter_sls[80] = {};
  short surp_state = 0;
  char sls_pulse_mode[80] = {};
  double sls_pulse_amplitude = 0.0;
  double sls_pulse_position = 0.0;
  double sls_pulse_width = 0.0;
  short sls_pulse_error = 0;
  short sls_pulse_state = 0;
  char sls_pulse_data[80] = {};
  // Transponder: measurement set-up (the reply sample count is reply_samples), Mode 4
  short pulse_samples = 0;
  double trans_range = 0.0;
  char mode4_code[80] = {};
  unsigned long mode4_user = 0;
  unsigned short mode4_delay = 0;
};
// Indexes of the current ATCRBS and Mode S values in reply_top.
inline constexpr int kReplyTopAtcrbs = 0;
inline constexpr int kReplyTopModeS = 3;

extern QuorvinSimValues sim_values;

}  // namespace quorvin
