/*
 * Simulates a ramp test set that answers a colon-header command language, one command at a time
 * through answer, with either reply bytes or silence. A set command is split into header and
 * argument and recorded in settings_, with table headers keyed per selected table; some headers
 * also update BraskState. Queries are answered from fixed texts, from BraskState, from kLayouts
 * templates filled from settings_, or from readings tests have stored. Tests can make the next
 * commands NAK, go silent or echo, and can feed the extended-squitter history, the error queue and
 * the calibration data. The setters and getters take mutex_; hear_locked, history_keep and the
 * query helpers expect it already held.
 */
#include "tools/sim/brask_sim.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>

#include "tools/sim/pty_port.h"

namespace varnel::sim {

namespace {

// Sent after each set command when acknowledge_ is on, and after the NAK byte when a set command
// is refused.
constexpr char kAck[] = "COMMAND RECEIVED\r\n";
// These bits are ORed into the status byte after *OPC: following a query the byte reads 0x30,
// following a set command 0x20.
constexpr std::uint8_t kMessageAvailable = 0x10;
constexpr std::uint8_t kEventSummary = 0x20;

// Two decimals, as the loss and power replies carry them: 1.5 gives "1.50".
std::string fixed2(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

std::string crlf_line(const std::string& fields) { return fields + "\r\n"; }

// Query replies in the test set's value order. "{H}" is the value last set by the command
// with header H; "{P}" stands for the mode prefix of the query (":INT:", ":TRAN:", ...).
struct Layout {
  const char* query;
  const char* reply;
};
// Searched by from_layout. When more than one entry matches, the later entry wins, because the
// search does not stop at the first match. Example: ":TRAN:GEN:FREQ?" matches "{P}GEN:FREQ?", and
// "{{P}GEN:FREQ}" then reads ":TRAN:GEN:FREQ".
constexpr Layout kLayouts[] = {
    {":SYST:SER?", "BAUD={:SYST:SER:BAUD};PAR={:SYST:SER:PAR};SBIT={:SYST:SER:SBIT};DBIT={:SYST:SER:DBIT}"},
    {":SYST:LAN?",
     "IPAD={:SYST:LAN:IPAD};DGAT={:SYST:LAN:DGAT};SMAS={:SYST:LAN:SMAS};PDNS={:SYST:LAN:PDNS};"
     "SDNS={:SYST:LAN:SDNS};DNAM={:SYST:LAN:DNAM};DHCP={:SYST:LAN:DHCP};MAC=00:1B:2C:3D:4E:5F"},
    {":SYST:STAT:ERR?", "ERR={:SYST:STAT:ERR}"},
    {":CAL:SELF:STAT?", "STAT={:CAL:SELF:STAT}"},
    {":CAL:SELF:STAT:DEB?", "STAT={:CAL:SELF:STAT};FREQ=1030;CHAN=1;STEP=4;PROC=2"},
    {":SYST:SNUM?", "SNUM=BR0001234"},
    {":SYST:MOD?", "DIG=D-100;TOP=T-200;BOTT=B-300;GEN=G-400;CONT=C-500;RIO=R-600"},
    {":SYST:VERS?", "HOST=2.15;DSP=1.4;FPGA=3.1;RFFPGA=3.2;RIO=1.0"},
    {":SYST:HARD:VERS?", "GEN=A;TOP=B;BOTT=C;CONT=D"},
    {":SYST:POWUP?", "DATE=07-04-2025;TIME=08:00:00"},
    {":SYST:RTC?", "DATE={:SYST:RTC:DATE};TIME={:SYST:RTC:TIME}"},
    {":COMS:MODE4?", "TYPE={:COMS:MODE4:TYPE};CWOR={:COMS:MODE4:CWOR};VBIT={:COMS:MODE4:VBIT}"},
    {":COMS:STAT?", "TYPE=INT;STAT=READY;FAULT=NONE;AVA=YES"},
    // Interrogator side
    {":INT:MODE?", "MODE={:INT:MODE}"},
    {":INT:ECHO?", "AMPL={:INT:ECHO:AMPL};DEL={:INT:ECHO:DEL}"},
    {":TAC:ECHO?", "STAT={:TAC:ECHO:STAT};AMPL={:TAC:ECHO:AMPL}"},
    {":INT:GATE?", "GATE={:INT:GATE}"},
    {":INT:SUPP:GATE?", "GATE={:INT:SUPP:GATE}"},
    {":INT:SUPP:IN?", "IN={:INT:SUPP:IN}"},
    {":INT:GEN:BDEL?", "BDEL={:INT:GEN:BDEL}"},
    {":TRAN:TRIG:IN?", "STAT={:TRAN:TRIG:IN};DEL={:TRAN:TRIG:IN:DEL}"},
    {"{P}TRIG:OUT?", "TARG={:INT:TRIG:OUT:TARG};LOC={{P}TRIG:OUT:LOC};POS={{P}TRIG:OUT:POS}"},
    {":TRAN:GEN:SUPP?",
     "STAT={:TRAN:GEN:SUPP};AMPL={:TRAN:GEN:SUPP:AMPL};POS={:TRAN:GEN:SUPP:POS};WIDT={:TRAN:GEN:SUPP:WIDT}"},
    {":INT:MEAS:SET?",
     "MODE={:INT:MEAS:SET:MODE};CHAN={:INT:MEAS:SET:CHAN};SAMP={:INT:MEAS:SET:SAMP};SIF={:INT:MEAS:SET:SIF};"
     "MODES={:INT:MEAS:SET:MODES};MODE4={:INT:MEAS:SET:MODE4};MODE5=--"},
    {":TAC:MEAS:SET?", "MODE={:TAC:MEAS:SET:AA:MODE};CHAN={:TAC:MEAS:SET:CHAN};SAMP={:TAC:MEAS:SET:SAMP};PULS={:TAC:MEAS:SET:PULS}"},
    {":TRAN:MEAS:SET?",
     "SYNC={:TRAN:MEAS:SET:SYNC};CHAN={:TRAN:MEAS:SET:CHAN};SAMP={:TRAN:MEAS:SET:SAMP:PULS};"
     "REPL={:TRAN:MEAS:SET:SAMP:REPL};SIF={:TRAN:MEAS:SET:SIF};MODES={:TRAN:MEAS:SET:MODES};"
     "MODE4={:TRAN:MEAS:SET:MODE4};M5L1=--;M5L2=--;ACL={:TRAN:MEAS:SET:ACL};M5=--;RANG={:TRAN:MEAS:SET:RANG}"},
    {"{P}GEN:FREQ?", "FREQ={{P}GEN:FREQ}"},
    {"{P}GEN:POW?",
     "TDIR={{P}GEN:POW:TOP:DIR};BDIR={{P}GEN:POW:BOTT:DIR};TANT={{P}GEN:POW:TOP:ANT};BANT={{P}GEN:POW:BOTT:ANT}"},
    {"{P}GEN:POWER?",
     "TDIR={{P}GEN:POW:TOP:DIR};BDIR={{P}GEN:POW:BOTT:DIR};TANT={{P}GEN:POW:TOP:ANT};BANT={{P}GEN:POW:BOTT:ANT}"},
    {"{P}GEN:CONT?", "CONT={{P}GEN:CONT}"},
    {":CW:GEN?", "CONT=CW"},
    {"{P}GEN:CW?", "CW={{P}GEN:CW}"},
    {":CW:GEN:OFFS?", "OFFS={:CW:GEN:OFFS}"},
    {":INT:SLS?", "SLS={:INT:SLS}"},
    {"{P}INT?",
     "AMPL={{P}INT:AMPL};POS={{P}INT:POS};WIDT={{P}INT:WIDT};SPAC={{P}INT:SPAC};STAT={{P}INT:STAT};DATA=0x0;"
     "FORM=--"},
    {":INT:VAR?",
     "N1={:INT:VAR:SIF};N2={:INT:VAR:MODES};N3={:INT:VAR:MODE4};A=--;B=--;MODE={:INT:VAR:MODE};"
     "AMPL={:INT:VAR:AMPL};WIDT={:INT:VAR:WIDT};STAT=ON;POS={:INT:VAR:POS};C=--;DATA=0x0;ACT={:INT:VAR:ACT}"},
    {":TRAN:VAR?",
     "N1={:TRAN:VAR:SIF};N2={:TRAN:VAR:MODES};N3={:TRAN:VAR:MODE4};A=--;MODE={:TRAN:VAR:MODE};"
     "AMPL={:TRAN:VAR:AMPL};POS={:TRAN:VAR:POS};WIDT={:TRAN:VAR:WIDT};STAT=ON;DATA=0x0;ACT={:TRAN:VAR:ACT}"},
    // Reply and interrogation tables: the entries of the table selected last.
    {":INT:TABL?",
     "TABL={:INT:TABL};MODE={:INT:TABL:MODE};STAT={:INT:TABL:STAT};TRIG=INT;SOUR={:INT:TABL:SOUR};"
     "RANG={:INT:TABL:RDEL:DIST};SIF={:INT:TABL:RDEL:TIME:SIF};MODES={:INT:TABL:RDEL:TIME:MODES};"
     "MODE4={:INT:TABL:RDEL:TIME:MODE4};MODE5=--;EFF={:INT:TABL:EFF}"},
    {":INT:TABL:SIF?",
     "CODE={:INT:TABL:SIF:CODE};ACT={:INT:TABL:SIF:CODE};ALT={:INT:TABL:SIF:MODEC:ALT};"
     "SOUR={:INT:TABL:SIF:MODEC:SOUR};FORM={:INT:TABL:SIF:FORM};XPUL={:INT:TABL:SIF:XPUL}"},
    {":INT:TABL:MODES?",
     "DF={:INT:TABL:MODES:DF};UF={:INT:TABL:MODES:UF};ADDR={:INT:TABL:MODES:ADDR};"
     "SHOR={:INT:TABL:MODES:DATA:SHOR};LONG={:INT:TABL:MODES:DATA:LONG}"},
    {":INT:TABL:MODE4?", "SLOT={:INT:TABL:MODE4:SLOT};SOUR={:INT:TABL:MODE4:SOUR}"},
    {":INT:SQU?", "STAT={:INT:SQU};NOM={:INT:SQU:NOM};RANG={:INT:SQU:RANG}"},
    {":INT:STAT:ERR?", "ERR={:INT:STAT:ERR}"},
    {":TRAN:TABL?", "TABL={:TRAN:TABL};MODE={:TRAN:TABL:MODE};STAT={:TRAN:TABL:STAT}"},
    {":TRAN:TABL:MODES?",
     "UF={:TRAN:TABL:MODES:UF};SOUR={:TRAN:TABL:MODES:ADDR:SOUR};ADDR={:TRAN:TABL:MODES:ADDR};X=--;"
     "SHOR={:TRAN:TABL:MODES:DATA:SHOR};LONG={:TRAN:TABL:MODES:DATA:LONG}"},
    // TACAN: the trigger-output location of every TACAN mode in the order GA, IGA, BGA, AA,
    // IAA, BAA after the position.
    {":TAC:TRIG:OUT?",
     "POS={:TAC:TRIG:OUT:POS};GA={:TAC:TRIG:OUT:LOC:GA};IGA={:TAC:TRIG:OUT:LOC:IGA};BGA={:TAC:TRIG:OUT:LOC:BGA};"
     "AA={:TAC:TRIG:OUT:LOC:AA};IAA={:TAC:TRIG:OUT:LOC:IAA};BAA={:TAC:TRIG:OUT:LOC:BAA}"},
    {":TAC:INT?", "TYPE={:TAC:INT:TYPE};RATE={:TAC:INT:RATE}"},
    {":TAC:GEN:SUPP?",
     "STAT={:TAC:GEN:SUPP};AMPL={:TAC:GEN:SUPP:AMPL};POS={:TAC:GEN:SUPP:POS};WIDT={:TAC:GEN:SUPP:WIDT};"
     "LOC={:TAC:GEN:SUPP:LOC}"},
    {":TAC:MEAS:PREP?", "TOP={:TAC:MEAS:PREP:TOP};BOTT={:TAC:MEAS:PREP:BOTT}"},
    {":TAC:SIM?",
     "BEAR={:TAC:SIM:BEAR};RATE={:TAC:SIM:BEAR:RATE};VEL={:TAC:SIM:VEL};ACC={:TAC:SIM:ACC};"
     "DIR={:TAC:SIM:VEL:DIR};RANG={:TAC:SIM:RANG}"},
    {":TAC:SIM:BEAR?", "BEAR={:TAC:SIM:BEAR};RATE={:TAC:SIM:BEAR:RATE}"},
    {":TAC:SIM:VEL?", "VEL={:TAC:SIM:VEL};DIR={:TAC:SIM:VEL:DIR}"},
    {":TAC:MOD?", "M15={:TAC:MOD:15HZ};M135={:TAC:MOD:135HZ};OFFS={:TAC:MOD:OFFS};PSH={:TAC:MOD:PSH}"},
    {":TAC:ARB?", "COUN={:TAC:ARB:COUN};POS={:TAC:ARB:POS};MODE={:TAC:ARB};STAT={:TAC:ARB:STAT}"},
    {":TAC:MRB?", "COUN={:TAC:MRB:COUN};POS={:TAC:MRB:POS};STAT={:TAC:MRB:STAT}"},
    {":TAC:IDEN?",
     "CHAR={:TAC:IDEN:CHAR};CODE={:TAC:IDEN:CODE};DASH={:TAC:IDEN:DASH};DOT={:TAC:IDEN:DOT};"
     "MODE={:TAC:IDEN:MODE};RATE={:TAC:IDEN:RATE};SPACE={:TAC:IDEN:SPACE}"},
    {":TAC:PULS:REPL?",
     "AMPL1={:TAC:PULS:REPL:AMPL1};AMPL2={:TAC:PULS:REPL:AMPL2};WIDT={:TAC:PULS:REPL:WIDT};"
     "SPAC={:TAC:PULS:REPL:SPAC}"},
    {":TAC:PULS:INT?",
     "AMPL1={:TAC:PULS:INT:AMPL1};AMPL2={:TAC:PULS:INT:AMPL2};WIDT={:TAC:PULS:INT:WIDT};"
     "SPAC={:TAC:PULS:INT:SPAC}"},
    // The generator: its configuration is a reading tests set.
    {":TAC:GEN:CONF?", "TX={:TAC:GEN:CONF:TX};RX={:TAC:GEN:CONF:RX};CHAN={:TAC:GEN:CONF:CHAN}"},
    {":TAC:GEN:MODE?",
     "MODE={:TAC:GEN:MODE};X={:TAC:GEN:CHANX};Y={:TAC:GEN:CHANY};W={:TAC:GEN:CHANW};"
     "XOFF={:TAC:GEN:CHANX:OFFS};YOFF={:TAC:GEN:CHANY:OFFS}"},
    {":TAC:GEN:MOD2?",
     "MODE={:TAC:GEN:MODE};X={:TAC:GEN:CHANX};Y={:TAC:GEN:CHANY};W={:TAC:GEN:CHANW};Z={:TAC:GEN:CHANZ};"
     "FREQ={:TAC:GEN:FREQ};XOFF={:TAC:GEN:CHANX:OFFS};YOFF={:TAC:GEN:CHANY:OFFS};WOFF={:TAC:GEN:CHANW:OFFS};"
     "ZOFF={:TAC:GEN:CHANZ:OFFS}"},
    // Transponder side: generator, bursts, spacing, interlace, diversity, PRFs, test mode
    {":TRAN:GEN:CHAN?", "CHAN={:TRAN:GEN:CHAN}"},
    {":TRAN:BURS?",
     "STAT={:TRAN:BURS:STAT};NUMB={:TRAN:BURS:NUMB};COUN={:TRAN:BURS:COUN};GAP={:TRAN:BURS:GAP};"
     "SQU={:TRAN:BURS:SQU};SQUC={:TRAN:BURS:SQU:COUN};MODE={:TRAN:BURS:MODE}"},
    {":TRAN:DOUB:SPAC?", "SPAC={:TRAN:DOUB:SPAC}"},
    {":TRAN:IRAT?", "IRAT={:TRAN:IRAT}"},
    {":TRAN:DIV?", "TIME={:TRAN:DIV:TIME};SLS={:TRAN:DIV:SLS};MODE5=--"},
    {":TRAN:PRF?", "NORM={:TRAN:PRF:NORM};BURS={:TRAN:PRF:BURS};DOUB={:TRAN:PRF:DOUB};INT={:TRAN:PRF:INT}"},
    {":TRAN:MODE?", "MODE={:TRAN:MODE}"},
    // SLS channel and pulses, suppression pulse, Mode 4, status words (readings tests set)
    {":TRAN:SLS:CHAN?", "CHAN={:TRAN:SLS:CHAN}"},
    {":TRAN:SLS:PULS?",
     "MODE={:TRAN:SLS:PULS:MODE};AMPL={:TRAN:SLS:PULS:AMPL};POS={:TRAN:SLS:PULS:POS};WIDT={:TRAN:SLS:PULS:WIDT};"
     "ERR={:TRAN:SLS:PULS:ERR};DATA=0x0"},
    {":TRAN:SLS:PULS2?",
     "MODE={:TRAN:SLS:PULS2:MODE};AMPL={:TRAN:SLS:PULS2:AMPL};POS={:TRAN:SLS:PULS2:POS};"
     "WIDT={:TRAN:SLS:PULS2:WIDT};ERR={:TRAN:SLS:PULS2:ERR};DATA=0x0;STAT={:TRAN:SLS:PULS2:STATE}"},
    {":TRAN:SURP:STAT?", "STAT={:TRAN:SURP:STATE}"},
    {":TRAN:MODE4?", "CODE={:TRAN:MODE4}"},
    {":TRAN:MODE4:USER?", "USER={:TRAN:MODE4:USER}"},
    {":TRAN:MODE4:DEL?", "DEL={:TRAN:MODE4:DEL}"},
    {":TRAN:STAT:ERR?", "ERR={:TRAN:STAT:ERR}"},
    {":TRAN:STAT:ERR:MODES?", "ME={:TRAN:STAT:ERR:MODES}"},
};

// Values before any command set them.
const std::map<std::string, std::string>& initial_settings() {
  // The constructor copies these into settings_. *RST resets state_ but leaves settings_ as
  // commands left it. ":SYST:SER:BAUD" is also the rate answer compares against the attached port.
  static const std::map<std::string, std::string> kInitial = {
      {":SYST:SER:BAUD", "9600"}, {":SYST:SER:PAR", "NONE"},       {":SYST:SER:SBIT", "1"},
      {":SYST:SER:DBIT", "8"},    {":SYST:LAN:DHCP", "0"},         {":SYST:STAT:ERR", "0x0000"},
      {":CAL:SELF:STAT", "0"},    {":SYST:RTC:DATE", "01-01-2025"}, {":SYST:RTC:TIME", "00:00:00"},
      {":COMS:MODE4:TYPE", "EXT"}, {":COMS:MODE4:CWOR", "A"},       {":COMS:MODE4:VBIT", "OFF"},
      {":INT:TABL", "1"},         {":TRAN:TABL", "1"},             {":TRAN:MEAS:SET:SYNC", "0"},
      {":INT:STAT:ERR", "0x0000"}, {":TAC:MEAS:SET:AA:MODE", "INT"},
      {":INT:STAT:ERR", "0x0000"},
      {":TRAN:GEN:CHAN", "TOP"},  {":TRAN:BURS:STAT", "IDLE"},    {":TRAN:BURS:MODE", "NORM"},
      {":TRAN:BURS:SQU", "OFF"},  {":TRAN:MODE", "NORM"},
      {":TRAN:SLS:CHAN", "TOP"},  {":TRAN:SLS:PULS:ERR", "OFF"},  {":TRAN:SLS:PULS2:ERR", "OFF"},
      {":TRAN:SLS:PULS2:STATE", "OFF"}, {":TRAN:SURP:STATE", "OFF"}, {":TRAN:MODE4", "NONE"},
      {":TRAN:MODE4:USER", "0x00000000"}, {":TRAN:STAT:ERR", "0x0000"}, {":TRAN:STAT:ERR:MODES", "0x00000000000000"},
  };
  return kInitial;
}

// None of these is a prefix of another, so at most one can match a header.
constexpr const char* kPrefixes[] = {":INT:", ":TRAN:", ":TAC:", ":CW:", ":ADSBO:"};

// The setters whose argument becomes the pulse the measurement queries report.
constexpr const char* kPulseSelectors[] = {"MEAS:SET:SIF", "MEAS:SET:MODES", "MEAS:SET:MODE4", "MEAS:SET:PULS"};

// The prefix a header begins with, or "".
std::string prefix_of(const std::string& header) {
  // rfind(p, 0) == 0 is a starts-with test.
  for (const char* p : kPrefixes)
    if (header.rfind(p, 0) == 0) return p;
  return "";
}

// Variations 2 and 3 keep their own settings under their own words; the layouts name ":VAR".
std::string variation_word(const std::string& text) {
  // ":VAR2" is tried before ":VAR3", so text containing both is treated as variation 2.
  for (const char* w : {":VAR2", ":VAR3"})
    if (text.find(w) != std::string::npos) return w;
  return "";
}
// Only the first ":VAR" is replaced: ":INT:VAR:AMPL" with ":VAR3" gives ":INT:VAR3:AMPL". An empty
// word returns the text unchanged.
std::string with_variation(std::string text, const std::string& word) {
  const std::size_t at = text.find(":VAR");
  if (!word.empty() && at != std::string::npos) text.replace(at, 4, word);
  return text;
}
// Characters returned per :CAL:SELF:BLOC? reply.
constexpr std::size_t kCalibrationBlock = 900;

// The Mode 4 user code as the test set reports it, from a signed decimal or "0x" hex text.
std::string user_code_text(const std::string& argument) {
  // A bare "0x" has no digits, so it takes the decimal path and yields 0.
  const bool hex = argument.size() > 2 && argument[0] == '0' && (argument[1] == 'x' || argument[1] == 'X');
  // Decimal text is parsed signed and then cast, so "-1" gives 0xFFFFFFFF and "255" gives
  // 0x000000FF.
  const auto code = static_cast<std::uint32_t>(hex ? std::strtoul(argument.c_str() + 2, nullptr, 16)
                                                   : static_cast<unsigned long>(std::strtol(argument.c_str(), nullptr, 10)));
  char b[16];
  std::snprintf(b, sizeof b, "0x%08X", static_cast<unsigned>(code));
  return b;
}

}  // namespace

// Every command the device hands over is routed to answer.
BraskSim::BraskSim(bool acknowledge) : acknowledge_(acknowledge), settings_(initial_settings()) {
  device_.set_handler([this](const std::string& command) { return answer(command); });
}

// While a port is attached, answer stays silent whenever the port's baud differs from the
// ":SYST:SER:BAUD" setting.
void BraskSim::attach_port(const PtyPort* port) {
  std::lock_guard<std::mutex> lock(mutex_);
  port_ = port;
}

// The hook runs inside answer with mutex_ held. std::mutex is not recursive, so the hook must not
// call any member here that locks it.
void BraskSim::set_command_hook(std::function<void(const std::string&)> hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  hook_ = std::move(hook);
}

BraskState BraskSim::state() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}

void BraskSim::set_state(const BraskState& state) {
  std::lock_guard<std::mutex> lock(mutex_);
  state_ = state;
}

// Each of the next n commands is refused with a NAK. The silence counter is checked first, so
// silence takes precedence. A new n replaces whatever count remains.
void BraskSim::nak_next(int n) {
  std::lock_guard<std::mutex> lock(mutex_);
  nak_ = n;
}

void BraskSim::silence_next(int n) {
  std::lock_guard<std::mutex> lock(mutex_);
  silence_ = n;
}

// Only queries consume this counter. Set commands pass through unechoed and leave the count as it
// is.
void BraskSim::echo_next(int n) {
  std::lock_guard<std::mutex> lock(mutex_);
  echo_ = n;
}

// Unlike hear_squitter, this skips both the history-ON check and the trim to the history length. A
// queued squitter is still reported only if history is ON when it is queried.
void BraskSim::queue_squitter(BraskSquitter squitter) {
  std::lock_guard<std::mutex> lock(mutex_);
  squitters_.push_back(std::move(squitter));
}

// Caller holds mutex_. A history length of zero or less keeps one squitter.
std::size_t BraskSim::history_keep() const {
  return state_.history_length > 0 ? static_cast<std::size_t>(state_.history_length) : 1;
}

void BraskSim::hear_squitter(BraskSquitter squitter) {
  std::lock_guard<std::mutex> lock(mutex_);
  hear_locked(std::move(squitter));
}

// history_reply calls this function with mutex_ held, so it must not lock mutex_ either.
void BraskSim::set_hearing(std::function<std::vector<BraskSquitter>()> heard) {
  std::lock_guard<std::mutex> lock(mutex_);
  hearing_ = std::move(heard);
}

// Example with a history length of 3: after a fifth squitter arrives, the two oldest are erased
// and the last three remain.
void BraskSim::hear_locked(BraskSquitter squitter) {
  if (state_.history != "ON") return;
  squitters_.push_back(std::move(squitter));
  const std::size_t keep = history_keep();
  if (squitters_.size() > keep) squitters_.erase(squitters_.begin(), squitters_.end() - static_cast<long>(keep));
}

// Example: a length of 5 with 2 squitters held leaves room for 3. The result is 0 while history is
// off or full.
int BraskSim::history_room() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (state_.history != "ON") return 0;
  const std::size_t keep = history_keep();
  return squitters_.size() < keep ? static_cast<int>(keep - squitters_.size()) : 0;
}

// Table entries are stored under scoped keys such as ":INT:TABL:MODE@2", so callers must pass that
// form for them. An unknown header reads as "".
std::string BraskSim::setting(const std::string& header) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = settings_.find(header);
  return it == settings_.end() ? "" : it->second;
}

void BraskSim::push_error(std::string entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  errors_.push_back(std::move(entry));
}

// Rewinds the read position, so the next :CAL:SELF:BLOC? starts from the first block.
void BraskSim::set_calibration(std::string data) {
  std::lock_guard<std::mutex> lock(mutex_);
  calibration_ = std::move(data);
  calibration_at_ = 0;
}

// Stored unscoped under the exact header. reply_to_query splits it at commas when no fixed reply
// or layout claims the query.
void BraskSim::set_reading(const std::string& header, std::string value) {
  std::lock_guard<std::mutex> lock(mutex_);
  settings_[header] = std::move(value);
}

// Reads the device transcript without taking mutex_ and strips trailing CR and LF from each
// command.
std::vector<std::string> BraskSim::commands() const {
  std::vector<std::string> out;
  for (std::string c : device_.transcript().received()) {
    while (!c.empty() && (c.back() == '\n' || c.back() == '\r')) c.pop_back();
    out.push_back(c);
  }
  return out;
}

// A '?' anywhere in the command makes it a query.
Response BraskSim::answer(const std::string& command) {
  const bool query = command.find('?') != std::string::npos;
  std::string bytes;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Example: after ":SYST:SER:BAUD 19200" is applied, every command stays silent until the
    // attached port is also set to 19200. This check comes before the hook and all counters.
    if (port_ && port_->line_settings().baud != std::atol(settings_[":SYST:SER:BAUD"].c_str())) return silence();
    if (hook_) hook_(command);
    if (silence_ > 0) {
      --silence_;
      return silence();
    }
    // *OPC returns before last_was_query_ is updated, so the message-available bit reflects the
    // command before it.
    if (command == "*OPC") {
      // Completion of the previous command or query, as the status byte shows it; the
      // event summary stays until the event status register is read or cleared.
      event_summary_ = true;
      device_.set_status_byte(last_was_query_ ? kEventSummary | kMessageAvailable : kEventSummary);
      return silence();
    }
    // Both commands clear the event summary. *ESR? reports what it was; *CLS also empties the
    // error queue and sends nothing.
    if (command == "*ESR?" || command == "*CLS") {
      const bool was = event_summary_;
      event_summary_ = false;
      device_.set_status_byte(0);
      if (command == "*CLS") {
        errors_.clear();
        return silence();
      }
      return reply(crlf_line(was ? "1" : "0"));
    }
    // Any other command clears the message-available bit but keeps a pending event summary.
    device_.set_status_byte(event_summary_ ? kEventSummary : 0);
    last_was_query_ = query;
    if (nak_ > 0) {
      --nak_;
      // A query receives the NAK byte alone. A set command receives the NAK byte followed by the
      // acknowledgement, even when acknowledge_ is off.
      return reply(query ? "\x15\r\n" : std::string("\x15") + kAck);
    }
    if (query && echo_ > 0) {
      --echo_;
      return reply(command + "\n");
    }
    // *RST rebuilds state_ but carries the reset count forward. Common queries such as *IDN?
    // continue on to reply_to_query.
    if (command.rfind('*', 0) == 0) {
      if (command == "*RST") {
        const int resets = state_.resets + 1;
        state_ = BraskState{};
        state_.resets = resets;
      }
      if (!query) return silence();  // common commands are not acknowledged
    }
    if (query) {
      bytes = reply_to_query(command);
    } else {
      // The header ends at the first space. With no space the argument is empty.
      const std::size_t blank = command.find(' ');
      apply(command.substr(0, blank), blank == std::string::npos ? "" : command.substr(blank + 1));
      if (acknowledge_) bytes = kAck;
    }
  }
  // bytes is built under the lock, and the reply is made after release. Empty bytes mean silence,
  // as for set commands while acknowledge_ is off.
  return bytes.empty() ? silence() : reply(bytes);
}

// Example: with ":INT:TABL 3" selected, ":INT:TABL:MODE" becomes ":INT:TABL:MODE@3". The selector
// header itself has no colon after the table name and stays unscoped. If no table has been
// selected, table 1 is assumed.
std::string BraskSim::scoped(const std::string& header) const {
  for (const char* table : {":INT:TABL", ":TRAN:TABL"}) {
    const std::size_t n = std::strlen(table);
    if (header.size() > n && header.compare(0, n, table) == 0 && header[n] == ':') {
      const auto it = settings_.find(table);
      return header + "@" + (it == settings_.end() ? "1" : it->second);
    }
  }
  return header;
}

// Every argument is first stored under its scoped header. The chain below then updates state_ or
// derived settings for the headers it knows.
void BraskSim::apply(const std::string& header, const std::string& argument) {
  BraskState& s = state_;
  settings_[scoped(header)] = argument;
  const std::string prefix = prefix_of(header);
  // Example: ":TRAN:MEAS:SET:SIF 3" also sets ":TRAN:MEAS:PULS:IDEN" to "3".
  for (const char* selector : kPulseSelectors)
    if (!prefix.empty() && header == prefix + selector) settings_[prefix + "MEAS:PULS:IDEN"] = argument;
  // atoi and atof give 0 for text that is not a number.
  auto number = [&] { return std::atoi(argument.c_str()); };
  auto real = [&] { return std::atof(argument.c_str()); };
  // The MMR test counts this header under any prefix; ":INT:MEAS:SET:MMR" is 17 characters and
  // qualifies.
  if (header == ":SYST:RES:CBUF")
    ++s.buffer_resets;
  else if (header == ":TRAN:BURS:STAR" || header == ":TRAN:BURS:ABOR")
    settings_[":TRAN:BURS:STAT"] = header == ":TRAN:BURS:STAR" ? "RUN" : "IDLE";
  else if (header == ":TRAN:MODE4:USER")
    settings_[header] = user_code_text(argument);
  else if (header == ":INST")
    s.mode = argument;
  else if (header == ":INST:PORT")
    s.port = argument;
  else if (header == ":INST:UPOW")
    s.power_mode = argument;
  else if (header == ":INST:COH")
    s.coherency = argument;
  else if (header == ":INST:SREC:STAT")
    s.recovery = argument;
  else if (header == ":INST:SREC:DEL")
    s.recovery_delay = number();
  else if (header == ":INST:TBAS")
    s.time_base = argument;
  else if (header == ":INST:PROG1")
    s.prog[0] = number();
  else if (header == ":INST:PROG2")
    s.prog[1] = number();
  else if (header == ":CAL:MAN:CLOSS:DIR:TOP")
    s.loss_direct_top = real();
  else if (header == ":CAL:MAN:CLOSS:DIR:BOTT")
    s.loss_direct_bottom = real();
  else if (header == ":CAL:MAN:CLOSS:ANT:TOP")
    s.loss_antenna_top = real();
  else if (header == ":CAL:MAN:CLOSS:ANT:BOTT")
    s.loss_antenna_bottom = real();
  else if (header.size() > 15 && header.compare(header.size() - 13, 13, ":MEAS:SET:MMR") == 0)
    ++s.min_max_resets;
  else if (header == ":ADSBO:MEAS:MODES:EXT:HIST:STAT")
    s.history = argument;
  else if (header == ":ADSBO:MEAS:MODES:EXT:HIST:SYNC")
    s.history_sync = argument;
  else if (header == ":ADSBO:MEAS:MODES:EXT:HIST:COUN")
    s.history_length = number();
  else if (header == ":ADSBO:MEAS:AVGCH:SET")
    s.averaging_time = number();
  else if (header == ":ADSBO:MEAS:SET:SAMP:PULS")
    s.samples_per_pulse = number();
}

// Order matters. The HIST, HTYP and settings queries must come before the ":ADSBO:MEAS:MODES:EXT:"
// catch-all, and fixed replies come before layouts and stored readings.
std::string BraskSim::reply_to_query(const std::string& query) {
  const BraskState& s = state_;
  if (query == "*IDN?") return crlf_line("BRASK,2000,BR0001234,2.15");
  if (query == "*OPT?") return crlf_line("OPT=INT,TRAN,TAC,ADSBO");
  if (query == ":INST?") return crlf_line("INST=" + s.mode);
  if (query == ":INST:PORT?") return crlf_line("PORT=" + s.port);
  if (query == ":INST:UPOW?") return crlf_line("UPOW=" + s.power_mode);
  if (query == ":INST:COH?") return crlf_line("COH=" + s.coherency);
  if (query == ":INST:SREC?")
    return crlf_line("STAT=" + s.recovery + ";DEL=" + std::to_string(s.recovery_delay));
  if (query == ":INST:TBAS?") return crlf_line("TBAS=" + s.time_base);
  if (query == ":INST:PROG?")
    return crlf_line("PROG1=" + std::to_string(s.prog[0]) + ";PROG2=" + std::to_string(s.prog[1]));
  if (query == ":CAL:MAN:CLOSS:DIR?")
    return crlf_line("TOP=" + fixed2(s.loss_direct_top) + ";BOTT=" + fixed2(s.loss_direct_bottom));
  if (query == ":CAL:MAN:CLOSS:ANT?")
    return crlf_line("TOP=" + fixed2(s.loss_antenna_top) + ";BOTT=" + fixed2(s.loss_antenna_bottom));
  if (query == ":ADSBO:MEAS:MODES:EXT:HIST:STAT?") return crlf_line("STAT=" + s.history);
  if (query == ":ADSBO:MEAS:MODES:EXT:HIST:SYNC?") return crlf_line("SYNC=" + s.history_sync);
  if (query == ":ADSBO:MEAS:MODES:EXT:HIST:COUN?")
    return crlf_line("COUN=" + std::to_string(s.history_length));
  if (query == ":ADSBO:MEAS:MODES:EXT:HIST?") return history_reply(false);
  if (query == ":ADSBO:MEAS:MODES:EXT:HTYP?") return history_reply(true);
  if (query == ":ADSBO:MEAS:SET?")
    return crlf_line("CHAN=" + s.measured_channel + ";SPUL=" + std::to_string(s.selected_pulse) +
                     ";MODES=" + s.mode_s_pulses);
  if (query == ":ADSBO:MEAS:AVGCH:SET?") return crlf_line("TIME=" + std::to_string(s.averaging_time));
  if (query == ":ADSBO:MEAS:AVGCH:POW?") return crlf_line("POW=" + fixed2(s.average_power));
  if (query.rfind(":ADSBO:MEAS:MODES:EXT:", 0) == 0)
    return crlf_line(
        "DATA=1,0x8D4840D6202CC371C32CE0576098;COUN=12,10,22;TOP=-40.10,-41.00,-39.50;"
        "BOTT=-45.20,-46.00,-44.80;COMB=-40.10,-41.00,-39.50");
  // Errors are returned oldest first, one per query. An empty queue reports no error.
  if (query == ":SYST:ERR?") {
    if (errors_.empty()) return crlf_line("0,\"No error\"");
    const std::string entry = errors_.front();
    errors_.pop_front();
    return crlf_line(entry);
  }
  if (query == ":CAL:SELF:BLOC?") return calibration_block();
  const std::string layout = from_layout(query);
  if (!layout.empty()) return crlf_line(layout);
  // Readings tests set: each of the header's comma-separated values in a field of its own,
  // so that long lists (percent replies, squitters) keep every value.
  const auto reading = settings_.find(query.substr(0, query.size() - 1));
  if (reading != settings_.end() && query.back() == '?') {
    std::string fields;
    std::size_t from = 0;
    for (;;) {
      const std::size_t comma = reading->second.find(',', from);
      // Example: "12,50,98" gives "VAL=12;VAL=50;VAL=98", and an empty value gives "VAL=". At the
      // last value comma is npos, so substr takes the rest.
      fields += (fields.empty() ? "VAL=" : ";VAL=") + reading->second.substr(from, comma - from);
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
    return crlf_line(fields);
  }
  return crlf_line("ERR=UNKNOWN");
}

// Maps ":VAR2" or ":VAR3" to ":VAR" and a known prefix to "{P}" so the query can match a template.
// It then fills each placeholder with the setting for that variation and table, or returns "" when
// nothing matches.
std::string BraskSim::from_layout(const std::string& asked) {
  const std::string variation = variation_word(asked);
  std::string query = asked;
  if (!variation.empty()) query.replace(query.find(variation), variation.size(), ":VAR");
  std::string key = query, prefix;
  for (const char* p : kPrefixes) {
    if (query.rfind(p, 0) == 0) {
      prefix = p;
      key = "{P}" + query.substr(prefix.size());
      break;
    }
  }
  const Layout* found = nullptr;
  for (const Layout& l : kLayouts)
    if (key == l.query || query == l.query) found = &l;
  if (!found) return "";
  std::string out;
  for (const char* c = found->reply; *c;) {
    if (*c != '{') {
      out += *c++;
      continue;
    }
    const char* end = std::strchr(c, '}');
    std::string header(c + 1, end);
    // In "{{P}GEN:FREQ}" the first '}' closes "{P", so the search moves on to the next '}' and the
    // header becomes the query's prefix followed by the text after "{P}".
    if (header.rfind("{P", 0) == 0) {  // "{P}" inside a placeholder
      end = std::strchr(end + 1, '}');
      header = prefix + std::string(c + 4, end);
    }
    const auto it = settings_.find(scoped(with_variation(header, variation)));
    // A missing or empty setting prints as "--".
    out += it == settings_.end() || it->second.empty() ? "--" : it->second;
    c = end + 1;
  }
  return out;
}

// Example with 2000 bytes: replies carry 900, 900, then 200 plus the END marker, and the position
// rewinds. With empty data the first reply is just the END marker.
std::string BraskSim::calibration_block() {
  std::string block = calibration_.substr(std::min(calibration_at_, calibration_.size()), kCalibrationBlock);
  calibration_at_ += block.size();
  if (calibration_at_ >= calibration_.size()) {
    calibration_at_ = 0;
    return block + "; STAT=END\r\n";
  }
  return block + "\n";  // blocks are data: only the last one ends as a reply does
}

// Squitters heard through the callback pass through hear_locked first, so they are dropped while
// history is off and trimmed to the length.
std::string BraskSim::history_reply(bool types) {
  if (hearing_)
    for (BraskSquitter& q : hearing_()) hear_locked(std::move(q));
  if (state_.history != "ON" || squitters_.empty()) {
    squitters_.clear();
    return crlf_line("COUN=--");
  }
  std::string r;
  for (const BraskSquitter& q : squitters_) {
    if (!r.empty()) r += "; ";
    r += "COUN=" + std::to_string(q.count) + "; DATA=0x" + q.hex + "; TIME=" + q.time +
         "; CHAN=" + (q.top ? "TOP" : "BOTT");
    // A negative type is left out even when types are asked for.
    if (types && q.type >= 0) r += "; TYPE=" + std::to_string(q.type);
  }
  // The history is emptied after each report, so each squitter is reported once.
  squitters_.clear();
  return crlf_line(r);
}

}  // namespace varnel::sim
