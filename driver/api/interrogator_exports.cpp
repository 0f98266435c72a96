// The interrogator exports that add to the template: the generator's level pair by the
// slot's RF port, the control word from its number, the pulse-measurement selector, the
// simulated answers that are more than record values, and the Mode S reply-table field
// builders (one builder over a table of field checks).
#include <cmath>
#include <cstring>

#include "driver/api/brask_exports.h"
#include "driver/api/export_parts.h"
#include "driver/brask/commands.h"
#include "driver/brask/text.h"
#include "driver/codec/bits.h"
#include "driver/codec/reply_codec.h"

namespace quorvin {

// The abort test runs before anything else, so an aborted call leaves simulated_port as it was;
// run_export then tests the flag a second time.
long read_generator_power(short number, short inst, double* top, double* bot) {
  if (test_exec_abort_flag) return kAbortFlagSet;
  // The port a simulated slot reports follows the slot asked, whatever its type.
  if (const QuorvinSlot* s = slot(number)) simulated_port = static_cast<short>(s->port);
  // The forwarder runs only after template_steps has found the slot, so slot(number) is not null
  // inside it. The instrument always reports both ports' pairs, and the slot's remembered port
  // picks one pair.
  auto forward = [number](brask::ViSession vi, short, double* t, double* b) -> long {
    double levels[4] = {};  // top and bottom of the direct port, then of the antenna port
    const long status = brask::Brask_read_Gen_Power(vi, &levels[0], &levels[1], &levels[2], &levels[3]);
    // For example, port 1 gives first = 2, so top gets levels[2] and bottom gets levels[3]; port 0
    // gives levels[0] and levels[1].
    const int first = slot(number)->port == 0 ? 0 : 2;
    sim_put(t, levels[first]);
    sim_put(b, levels[first + 1]);
    return status;
  };
  // The simulated answer drops inst and hands top and bot to the SimOut answer named by the two
  // record members.
  return run_export(kDependent, forward, SimDropInst<SimOut<&QuorvinSimValues::gen_top_power,
                                                            &QuorvinSimValues::gen_bottom_power>{}>{},
                    number, inst, top, bot);
}

long set_generator_top(short number, short inst, short port, short state, double dbm) {
  // Indexed by the state argument: 0 is "OFF", 1 is "ON", 2 is "CW". The range check inside the
  // forwarder keeps the index inside this table.
  static constexpr const char* kStates[] = {"OFF", "ON", "CW"};
  auto forward = [](brask::ViSession vi, short, short p, short s, double level) -> long {
    if (s < 0 || s > 2) return invalid_parameter(2);
    return brask::Brask_Gen_Power_Top(vi, p, kStates[s], level);
  };
  // kSetter makes a simulated slot answer 0 and store nothing.
  return run_export(kDependent, forward, kSetter, number, inst, port, state, dbm);
}

// Measurement 1 to 11 picks a reader export from the table, so that reader's own abort and slot
// steps apply. For example, measurement 6 calls kReaders[5], the 50 % width reader.
long select_pulse_measurement(short number, short instr, short measurement, double* result) {
  using Reader = long (*)(short, short, double*, double*, double*, double*, double*, double*);
  static constexpr Reader kReaders[] = {
      Quorvin2_Meas_Pulse_Power,   Quorvin2_Meas_Pulse_Freq,  Quorvin2_Meas_Pulse_Envelope,
      Quorvin2_Meas_Pulse_Ripple,  Quorvin2_Meas_Pulse_Width10, Quorvin2_Meas_Pulse_Width50,
      Quorvin2_Meas_Pulse_Width90, Quorvin2_Meas_Pulse_Rise,  Quorvin2_Meas_Pulse_Fall,
      Quorvin2_Meas_SelectedReplySpacing, Quorvin2_Meas_Pulse_SSpacing};
  // The result is zeroed first, so a refused measurement number still leaves 0 in it.
  sim_put(result, 0.0);
  if (measurement < 1 || measurement > 11) return invalid_parameter(3);
  double v[6] = {};
  // Each reader fills six outputs, but only the first is passed back.
  const long status = kReaders[measurement - 1](number, instr, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
  sim_put(result, v[0]);
  return status;
}

long echo_of_simulation(short* delay_state, double* amp, double* delay) {
  sim_put(amp, sim_values.echo_amplitude);
  // current_mode has already been set from the slot's mode by a mode-dependent variant before the
  // simulated answer runs. In INT mode only the delay is written; in any other mode only the state
  // is, and the other output is left untouched.
  if (brask::current_mode == brask::kModeInt)
    sim_put(delay, sim_values.echo_delay);
  else
    sim_put(delay_state, sim_values.echo_state);
  return 0;
}

long bottom_delay_of_simulation(double* delay) {
  // The fraction is dropped toward zero: 12.7 becomes 12.0 and -3.5 becomes -3.0.
  sim_put(delay, std::trunc(sim_values.bottom_delay));
  return 0;
}

long meas_mode_of_simulation(char* mode, char* sif, char* modes, char* mode4, char* mode5) {
  sim_put(mode, sim_values.meas_mode);
  for (char* empty : {sif, modes, mode4, mode5}) sim_put(empty, "");
  return 0;
}

long uplink_data_of_simulation(short fmt, short*, char* data) {
  // Formats below 16 get 14 zero digits (56 bits), all others 28 (112 bits). These are the same
  // lengths send_reply expects for short and long replies.
  sim_put(data, fmt < 16 ? "00000000000000" : "0000000000000000000000000000");
  return 0;
}

long pulse_of_simulation(double* freq, double* pwr, double* spacing, double* width) {
  // The power is always 0.0; the other three outputs take the first element of their record
  // arrays.
  sim_put(freq, sim_values.pulse_frequency[0]);
  sim_put(pwr, 0.0);
  sim_put(spacing, sim_values.pulse_spacing[0]);
  sim_put(width, sim_values.pulse_width50[0]);
  return 0;
}

long table_of_simulation(short* table, char* mode, double* range, double* reply, short* state, short* trigger,
                         char* source, short* efficiency) {
  // With a table number outside 0 to 18, every output is left as it was.
  const short t = sim_values.current_table;
  if (t < 0 || t >= kSimReplyTables) return 0;  // no such table: the idle path
  const SimReplyTable& r = sim_values.tables[t];
  sim_put(table, t);
  sim_put(mode, r.mode);
  sim_put(range, r.range);
  sim_put(reply, r.reply);
  sim_put(state, r.state);
  sim_put(trigger, r.trigger);
  sim_put(source, r.source);
  sim_put(efficiency, r.efficiency);
  return 0;
}

// Mode S reply-table field builders ---------------------------------------------------

namespace {

enum class Field : unsigned char { kValue, kAltitude, kAddress, kData };
// max is read only for kValue checks, where it is the inclusive upper bound.
struct FieldCheck {
  Field role = Field::kValue;
  long max = 0;  // kValue: 0..max
};
// Only the first count entries of params are read, count being the number of builder arguments.
// The unused tail entries, which default to a kValue with max 0, are never checked.
struct DfFormat {
  unsigned short df;
  bool long_reply;
  FieldCheck params[6];  // the parameters after the slot, in order
};
constexpr FieldCheck kAltitude{Field::kAltitude};
constexpr FieldCheck kAddress{Field::kAddress};
constexpr FieldCheck kData{Field::kData};
// For example, DF0 takes vs and cc in 0..1, sl in 0..7, ri in 0..15, then ac as altitude and ap as
// address, in build_df0's argument order.
constexpr DfFormat kDf0{0, false, {{.max = 1}, {.max = 1}, {.max = 7}, {.max = 15}, kAltitude, kAddress}};
constexpr DfFormat kDf4{4, false, {{.max = 7}, {.max = 31}, {.max = 63}, kAltitude, kAddress}};
constexpr DfFormat kDf5{5, false, {{.max = 7}, {.max = 31}, {.max = 63}, {.max = 4095}, kAddress}};
constexpr DfFormat kDf11{11, false, {{.max = 7}, {.max = 15}, kAddress}};
constexpr DfFormat kDf16{16, true, {{.max = 1}, {.max = 7}, {.max = 15}, kAltitude, kData, kAddress}};
constexpr DfFormat kDf17{17, true, {{.max = 7}, {.max = 15}, kAddress, kData}};
constexpr DfFormat kDf20{20, true, {{.max = 7}, {.max = 31}, {.max = 63}, kAltitude, kData, kAddress}};
constexpr DfFormat kDf21{21, true, {{.max = 7}, {.max = 31}, {.max = 63}, {.max = 4095}, kData, kAddress}};

// One builder argument: a number or a data text.
struct Input {
  long number = 0;
  const char* text = nullptr;
  Input(unsigned short v) : number(v) {}
  Input(long v) : number(v) {}
  Input(unsigned long v) : number(static_cast<long>(v)) {}
  Input(char* t) : text(t) {}
};

// The length check below scans at most 15 characters, so a 15-character text is refused without
// scanning further.
constexpr int kDataMax = 14;  // hex digits of the MV, ME or MB field, "0x" counted

// The code of the first argument its check refuses (the slot is parameter 1), else 0.
long check_fields(const DfFormat& f, const Input* in, int count) {
  // Only the first refused argument is reported. Its code is i + 2 because the slot is parameter
  // 1: DF4 with dr = 32 fails at i = 1, giving invalid_parameter(3).
  for (int i = 0; i < count; ++i) {
    const FieldCheck& c = f.params[i];
    bool ok = true;
    if (c.role == Field::kValue) ok = in[i].number >= 0 && in[i].number <= c.max;
    // The altitude must fall in -1000..126700 in steps of 25. For example, 350 passes, 360 fails
    // (360 % 25 = 10), and -1010 fails (remainder -10).
    if (c.role == Field::kAltitude) ok = in[i].number >= -1000 && in[i].number <= 126700 && in[i].number % 25 == 0;
    // A null data text passes here and is sent as an empty text.
    if (c.role == Field::kData) ok = !in[i].text || strnlen(in[i].text, kDataMax + 1) <= kDataMax;
    if (!ok) return invalid_parameter(i + 2);
  }
  return 0;
}

// Encodes the reply and sends its format number, data and address (steps of the reply
// table's Mode S entry).
long send_reply(brask::ViSession vi, const DfFormat& f, const Input* in, int count) {
  codec::ModeSFieldSet fields{f.df, {}};
  unsigned long address = 0;
  long altitude = 0;
  char data[30] = {};  // a copy: the codec tidies it in place
  // k counts only kValue parameters, so field[] holds the plain values in their parameter order,
  // skipping altitude, address and data.
  int k = 0;
  for (int i = 0; i < count; ++i) {
    switch (f.params[i].role) {
      case Field::kValue:
        fields.field[k++] = static_cast<unsigned short>(in[i].number);
        break;
      case Field::kAltitude:
        altitude = in[i].number;
        break;
      case Field::kAddress:
        // Only the low 32 bits of the address are kept.
        address = static_cast<std::uint32_t>(in[i].number);
        break;
      case Field::kData:
        brask::copy_bounded(data, in[i].text ? in[i].text : "");
        break;
    }
  }
  char reply[32] = {};
  // The codec's reply text is copied into a 32-byte buffer. A full reply is 14 hex digits for
  // short formats and 28 for long ones.
  brask::copy_bounded(reply, codec::Parse_Inter_MS_DF_Reply(&fields, &address, &altitude, data));
  const std::size_t digits = f.long_reply ? 28 : 14;
  if (std::strlen(reply) < digits) return 0;  // the codec knew no such format: nothing sent

  // The format number is the reply's first five bits: the first digit's value times two, plus the
  // top bit of the second digit. For example, "8D" gives 8*2 + 1 = 17, and "20" gives 2*2 + 0 = 4.
  const int df = 2 * codec::UnHexify(reply[0]) + (codec::UnHexify(reply[1]) >= 8 ? 1 : 0);
  long status = brask::Brask_Inter_Table_ModeS_Df(vi, static_cast<short>(df));
  // Only a negative status stops the sequence; positive completion codes still send data and
  // address.
  if (status < 0) return status;
  // The DF field's last bit leaves the data, which starts one zero bit behind it.
  reply[1] = codec::Hexify(codec::UnHexify(reply[1]) & 7);
  // The data is every digit between the first digit and the last six: 14 - 1 - 6 = 7 for short
  // replies and 28 - 1 - 6 = 21 for long ones. text is zero-filled, so the copy stays terminated.
  const std::size_t data_digits = f.long_reply ? 21 : 7;
  char text[24] = {};
  std::memcpy(text, reply + 1, data_digits);
  status = brask::Brask_Inter_Table_ModeS_Data(vi, text);
  if (status < 0) return status;
  // The last six hex digits (24 bits) are read in base 16 as the address. For example, a reply
  // ending "ABC123" sends 0xABC123.
  const std::string_view last(reply + digits - 6, 6);
  return brask::Brask_Table_ModeS_Address(vi, static_cast<long>(brask::leading_unsigned(last, 16)));
}

// The order of steps is abort test, mode hand-over, field checks, then slot test. Because of this
// order, a bad argument is reported even for an unknown slot, and current_mode changes even when
// an argument is refused.
template <class... A>
long build(const DfFormat& f, short number, A... a) {
  const Input in[] = {Input(a)...};
  constexpr int kCount = sizeof...(A);
  if (test_exec_abort_flag) return kAbortFlagSet;
  QuorvinSlot* s = slot(number);
  if (s) brask::current_mode = s->mode;
  if (const long refused = check_fields(f, in, kCount)) return refused;
  if (!s) return kBadSlot;
  // A simulated, unconnected or non-test-set slot answers 0 and nothing is encoded or sent. The
  // check reads connected directly rather than passes_connected_test.
  if (s->simulated() || !s->connected || !s->brask()) return 0;
  return send_reply(s->session, f, in, kCount);
}

}  // namespace

long build_df0(short number, unsigned short vs, unsigned short cc, unsigned short sl, unsigned short ri, long ac,
               unsigned long ap) {
  return build(kDf0, number, vs, cc, sl, ri, ac, ap);
}
long build_df4(short number, unsigned short fs, unsigned short dr, unsigned short um, long ac, unsigned long ap) {
  return build(kDf4, number, fs, dr, um, ac, ap);
}
long build_df5(short number, unsigned short fs, unsigned short dr, unsigned short um, unsigned short id,
               unsigned long ap) {
  return build(kDf5, number, fs, dr, um, id, ap);
}
long build_df11(short number, unsigned short ca, unsigned short ii, unsigned long aa) {
  return build(kDf11, number, ca, ii, aa);
}
long build_df16(short number, unsigned short vs, unsigned short sl, unsigned short ri, long ac, char* mv,
                unsigned long ap) {
  return build(kDf16, number, vs, sl, ri, ac, mv, ap);
}
// Each builder passes its arguments in its DfFormat's params order: here ca and ii are plain
// values, aa is the address and me is the data text.
long build_df17(short number, unsigned short ca, unsigned short ii, unsigned long aa, char* me) {
  return build(kDf17, number, ca, ii, aa, me);
}
long build_df20(short number, unsigned short fs, unsigned short dr, unsigned short um, long ac, char* mb,
                unsigned long ap) {
  return build(kDf20, number, fs, dr, um, ac, mb, ap);
}
long build_df21(short number, unsigned short fs, unsigned short dr, unsigned short um, unsigned short id, char* mb,
                unsigned long ap) {
  return build(kDf21, number, fs, dr, um, id, mb, ap);
}

}  // namespace quorvin
