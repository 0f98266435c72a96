// Pulse selection by name and the pulse variations' members that read the set-up first:
// one table of (mode, set-up words, command, name rule) for each selector.
#include <cstring>
#include <string>
#include <string_view>

#include "driver/brask/command.h"
#include "driver/brask/commands.h"
#include "driver/brask/text.h"
#include "platform/sys/clock.h"

namespace brask {

namespace {

// The pulse number of a name: after "AII", the third character of a name beginning with
// '1' to '3', else the digits after the first character; -1 when it has none.
int pulse_number(std::string_view name) {
  std::string_view digits;
  if (name.substr(0, 3) == "AII") {
    digits = name.substr(3);
  } else if (!name.empty() && name[0] >= '1' && name[0] <= '3') {
    return name.size() >= 3 ? name[2] - '0' : -1;
  } else if (!name.empty()) {
    digits = name.substr(1);
  }
  if (digits.empty() || digits[0] < '0' || digits[0] > '9') return -1;
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') break;
    n = n > 100000 ? n : n * 10 + (c - '0');
  }
  return n;
}

// Names beginning with `lead` (or, for a letter set, with one of its letters as first or
// second character) whose number lies in one of two ranges, or in any when `any`.
struct Span {
  const char* lead = nullptr;
  bool letter_set = false;
  int lo = 1, hi = 0, lo2 = 1, hi2 = 0;
  bool any = false;

  bool leads(std::string_view name) const {
    if (!letter_set) return name.substr(0, std::strlen(lead)) == lead;
    auto in = [&](std::size_t i) { return i < name.size() && std::strchr(lead, name[i]) && name[i]; };
    return in(0) || in(1);
  }
  bool admits(int n) const { return any || (n >= lo && n <= hi) || (n >= lo2 && n <= hi2); }
};

struct NameRule {
  const char* exact[4] = {};      // accepted as written
  const char* begins = nullptr;   // names beginning with it are accepted
  Span spans[3] = {};             // tried in order; the first that leads decides
  bool others_sent = false;       // a name no span leads is sent as it is

  bool admits(std::string_view name) const {
    for (const char* e : exact)
      if (e && name == e) return true;
    if (begins && name.substr(0, std::strlen(begins)) == begins) return true;
    for (const Span& s : spans)
      if (s.lead && s.leads(name)) return s.admits(pulse_number(name));
    return others_sent;
  }
};

constexpr NameRule kSifInterrogation{.exact = {"SUR"}, .spans = {{.lead = "P", .lo = 1, .hi = 4}}};
constexpr NameRule kModeSInterrogation{
    .exact = {"SUR"}, .begins = "SPR", .spans = {{.lead = "P", .lo = 1, .hi = 2, .lo2 = 5, .hi2 = 6}}};
constexpr NameRule kMode4Interrogation{.exact = {"SUR"},
                                       .spans = {{.lead = "P", .lo = 1, .hi = 5},
                                                 {.lead = "D", .lo = 1, .hi = 32},
                                                 {.lead = "AII", .lo = 0, .hi = 31}}};
constexpr NameRule kSifReply{.exact = {"SPI"},
                             .spans = {{.lead = "ABCD", .letter_set = true, .lo = 1, .hi = 2, .lo2 = 4, .hi2 = 4},
                                       {.lead = "F", .letter_set = true, .lo = 1, .hi = 2},
                                       {.lead = "X", .letter_set = true, .any = true}}};
constexpr NameRule kModeSReply{.spans = {{.lead = "P", .lo = 1, .hi = 4}, {.lead = "S", .lo = 1, .hi = 112}}};
constexpr NameRule kMode4Reply{.spans = {{.lead = "R", .lo = 1, .hi = 3}}};
constexpr NameRule kTacanPulses{.spans = {{.lead = "P", .lo = 1, .hi = 2}}};
constexpr NameRule kAllCallReply{
    .spans = {{.lead = "P", .lo = 1, .hi = 4}, {.lead = "S", .lo = 1, .hi = 56}}, .others_sent = true};
constexpr NameRule kSifInterrogation3{.exact = {"SUR"}, .spans = {{.lead = "P", .lo = 1, .hi = 3}}};
constexpr NameRule kModeSVariation{.exact = {"SPR", "SUR", "P6ENV", "SPRDATA"},
                                   .spans = {{.lead = "P", .lo = 1, .hi = 2, .lo2 = 5, .hi2 = 6}}};

// The command and name rule of one mode under the listed set-up words (a word containing
// `containing` too; no words and nothing to contain: any set-up).
struct PulseRow {
  int mode;
  const char* setups[8];
  const char* containing;
  const char* command;
  const NameRule* rule;

  bool serves(const char* setup) const {
    if (!setups[0] && !containing) return true;
    if (containing && std::strstr(setup, containing)) return true;
    for (const char* s : setups)
      if (s && std::strcmp(s, setup) == 0) return true;
    return false;
  }
};

// Measured pulse: INT by the measured interrogation mode, TRAN by the table's mode (the
// all-call selection for "ACLA" and "ACLC" tables).
constexpr PulseRow kMeasuredPulse[] = {
    {kModeInt, {"MODE1", "MODE2", "MODEA", "MODEC", "ACLA", "ACLC"}, nullptr, ":INT:MEAS:SET:SIF", &kSifInterrogation},
    {kModeInt, {"MODES"}, nullptr, ":INT:MEAS:SET:MODES", &kModeSInterrogation},
    {kModeInt, {"MODE4"}, nullptr, ":INT:MEAS:SET:MODE4", &kMode4Interrogation},
    {kModeTran, {"MODE1", "MODE2", "MODEA", "MODEC", "ACSA", "ACSC", "SIF"}, nullptr, ":TRAN:MEAS:SET:SIF",
     &kSifReply},
    {kModeTran, {"MODES"}, nullptr, ":TRAN:MEAS:SET:MODES", &kModeSReply},
    {kModeTran, {"MODE4"}, nullptr, ":TRAN:MEAS:SET:MODE4", &kMode4Reply},
    {kModeTac, {}, nullptr, ":TAC:MEAS:SET:PULS", &kTacanPulses},
    {kModeAdsbo, {}, nullptr, ":ADSBO:MEAS:SET:MODES", &kModeSReply},
};

// Varied pulse, by the variation mode; texts of variation 1.
constexpr PulseRow kVariedPulse[] = {
    {kModeInt, {"MODE1", "MODE2", "MODEA", "MODEC"}, nullptr, ":INT:VAR:SIF", &kSifReply},
    {kModeInt, {"MODES"}, nullptr, ":INT:VAR:MODES", &kModeSReply},
    {kModeInt, {"ACLA", "ACLC"}, nullptr, ":INT:VAR:MODES", &kAllCallReply},
    {kModeInt, {"MODE4"}, nullptr, ":INT:VAR:MODE4", &kMode4Reply},
    {kModeTran, {"MODE1", "MODE2", "MODEA", "MODEC"}, nullptr, ":TRAN:VAR:SIF", &kSifInterrogation3},
    {kModeTran, {"ACSA", "ACSC", "ACLA", "ACLC"}, nullptr, ":TRAN:VAR:SIF", &kSifInterrogation},
    {kModeTran, {"MODES"}, "MS", ":TRAN:VAR:MODES", &kModeSVariation},
    {kModeTran, {"MODE4"}, nullptr, ":TRAN:VAR:MODE4", &kMode4Interrogation},
};

template <std::size_t N>
const PulseRow* row_for(const PulseRow (&rows)[N], const char* setup) {
  for (const PulseRow& r : rows)
    if (r.mode == current_mode && r.serves(setup)) return &r;
  return nullptr;
}

// Writes the command with the name, once the name has passed its rule and is fit for a
// command; the refusal is the name's out-of-range code.
long send_name(ViSession vi, const PulseRow& row, int variation, const char* name) {
  if (!row.rule->admits(name)) return param_out_of_range(2);
  const Command c{.text = row.command, .params = {in_text(1)}};
  return run_in_variation(c, variation, vi, name);
}

bool is_all_call(const char* mode) { return std::strcmp(mode, "ACLA") == 0 || std::strcmp(mode, "ACLC") == 0; }

// The transponder's current table: its number and mode.
long read_trans_table(ViSession vi, short* number, char* mode) {
  short state = 0, uf = 0;
  long address = 0;
  char data[kValueSize];
  return Brask_read_Trans_Table(vi, number, mode, &state, data, &uf, &address);
}

}  // namespace

long Brask_Meas_Pulse(ViSession vi, const char* type) {
  if (!type || !*type || std::strcmp(type, "--") == 0) return 0;
  long status = 0;
  char setup[kValueSize] = {};
  short remembered = 0;
  bool synchronised = false;  // the synchronised table was selected
  const bool tran = current_mode == kModeTran;
  // In TRAN mode the table found is selected again on the way out, on every path once the
  // synchronised table has been selected; with no table found (0) there is none to select.
  auto leave = [&](long result, bool normal_end) {
    if (!tran || remembered == 0 || !(normal_end || synchronised)) return result;
    const long reselected = Brask_Table(vi, remembered);
    return normal_end ? reselected : result;
  };

  if (current_mode == kModeInt) {
    char unused[4][kValueSize];
    status = Brask_read_Inter_Meas_Mode(vi, setup, unused[0], unused[1], unused[2], unused[3]);
    if (failed(status)) return status;
  } else if (tran) {
    status = read_trans_table(vi, &remembered, setup);
    if (failed(status)) return status;
    short sync = 0;
    char texts[7][kValueSize] = {};
    status = Brask_read_Trans_Sync(vi, &sync, texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6]);
    if (failed(status)) return status;
    if (sync >= 1 && sync <= 12) {
      status = Brask_Table(vi, sync);
      if (failed(status)) return status;
      synchronised = true;
      short now = 0;
      status = read_trans_table(vi, &now, setup);
      if (failed(status)) return leave(status, false);
    }
    if (is_all_call(setup)) {
      const std::string_view acl = texts[5];
      copy_bounded(setup, acl == "SIF" || acl == "MODES" ? acl : std::string_view());
    }
  }

  if (const PulseRow* row = row_for(kMeasuredPulse, setup)) {
    status = send_name(vi, *row, 0, type);
    if (failed(status)) return leave(status, false);
  } else {
    waittime = 0.08;
  }
  varnel::sys::delay_seconds(0.2);
  return leave(status, true);
}

long Brask_read_Meas_Pulse(ViSession vi, double* curr_freq, double* curr_pwr, double* spacing, double* width) {
  using Reader = long (*)(ViSession, double*, double*, double*, double*, double*, double*);
  const struct {
    Reader reader;
    double* current;
  } kSteps[] = {{Brask_Meas_SelectedReplySpacing, spacing},
                {Brask_Meas_Pulse_Freq, curr_freq},
                {Brask_Meas_Pulse_Power, curr_pwr},
                {Brask_Meas_Pulse_Width50, width}};
  long status = 0;
  for (const auto& step : kSteps) {
    double v[6] = {};
    status = step.reader(vi, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    if (failed(status)) return status;
    if (step.current) *step.current = v[0];
  }
  return status;
}

long read_pulse_variation(int variation, ViSession vi, char* pulse, char* mode, double* amp, double* pos,
                          double* width, short* state, long* data, char* action) {
  // INT and TRAN lay the set-up out differently; the varied pulse's name and the data
  // follow below.
  static constexpr Command kRow{
      .by_mode = {{kModeInt, ":INT:VAR?"}, {kModeTran, ":TRAN:VAR?"}},
      .wait = kWaitKept,
      .read_delay = 0.2,
      .reply_bytes = 200,
      .params = {{}, out_text(6).in_mode(kModeTran, 5), out_real(7).in_mode(kModeTran, 6),
                 out_real(10).in_mode(kModeTran, 7), out_real(8), out_switch(9), {},
                 out_text(13).in_mode(kModeTran, 11)}};
  const long status = run_in_variation(kRow, variation, vi, pulse, mode, amp, pos, width, state, data, action);
  if (failed(status)) return status;
  const bool tran = current_mode == kModeTran;
  const std::string_view vm = Buffer[tran ? 4 : 5];
  int name = 1;
  if (vm == "MODES" || vm.substr(0, 2) == "MS" || vm == "ACLA" || vm == "ACLC")
    name = tran && (vm == "ACLA" || vm == "ACLC") ? 1 : 2;
  else if (vm == "MODE4")
    name = 3;
  if (pulse) copy_bounded(pulse, kValueSize, Buffer[name - 1]);
  if (data) *data = prefixed_number(Buffer[tran ? 9 : 11], 10);
  return status;
}

long select_variation_pulse(int variation, ViSession vi, const char* type) {
  char texts[4][kValueSize];
  double numbers[3];
  short state = 0;
  long data = 0;
  const long status =
      read_pulse_variation(variation, vi, texts[0], texts[1], &numbers[0], &numbers[1], &numbers[2], &state, &data,
                           texts[2]);
  if (failed(status)) return status;
  const PulseRow* row = row_for(kVariedPulse, texts[1]);
  if (!row) return kNotInThisMode;
  return send_name(vi, *row, variation, type ? type : "");
}

long set_variation_position(int variation, ViSession vi, double pos) {
  static constexpr Command kRow{.by_mode = {{kModeInt, ":INT:VAR:POS"}, {kModeTran, ":TRAN:VAR:POS"}},
                                .params = {in_real(-1, 1, 3)}};
  char texts[3][kValueSize];
  double numbers[3];
  short state = 0;
  long data = 0;
  const long status = read_pulse_variation(variation, vi, texts[0], texts[1], &numbers[0], &numbers[1],
                                           &numbers[2], &state, &data, texts[2]);
  if (failed(status)) return status;
  return run_in_variation(kRow, variation, vi, pos);
}

}  // namespace brask
