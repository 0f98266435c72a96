// The instrument set-up exports that add to the template: the mode word that selects the
// command prefix, and the RF port remembered per slot.
#include <cstring>
#include <string_view>

#include "driver/api/export_parts.h"
#include "driver/brask/commands.h"
#include "driver/brask/text.h"

namespace quorvin {

namespace {

// Mode of a mode word: "NONE", or the word's first letters; -1 for anything else.
int mode_of_word(const char* word) {
  if (!word) return -1;
  if (std::strcmp(word, "NONE") == 0) return brask::kModeNone;
  static constexpr struct {
    const char* prefix;
    int mode;
  } kPrefixes[] = {{"INT", brask::kModeInt},
                   {"TRAN", brask::kModeTran},
                   {"TAC", brask::kModeTac},
                   {"CW", brask::kModeCw},
                   {"ADSBO", brask::kModeAdsbo}};
  for (const auto& p : kPrefixes)
    if (std::strncmp(word, p.prefix, std::strlen(p.prefix)) == 0) return p.mode;
  return -1;
}

// Mode named anywhere in the instrument's reply, in the order the words are searched.
int mode_in_reply(std::string_view reply) {
  static constexpr struct {
    const char* word;
    int mode;
  } kWords[] = {{"INT", brask::kModeInt},     {"TRAN", brask::kModeTran}, {"TAC", brask::kModeTac},
                {"ADSBO", brask::kModeAdsbo}, {"CW", brask::kModeCw},     {"NONE", brask::kModeNone}};
  for (const auto& w : kWords)
    if (brask::contains_nocase(reply, w.word)) return w.mode;
  return -1;
}

}  // namespace

long select_mode(short number, const char* mode) {
  if (test_exec_abort_flag) return kAbortFlagSet;
  QuorvinSlot* s = slot(number);
  if (!s) return kBadSlot;
  const int code = mode_of_word(mode);
  if (code < 0) return invalid_parameter(2);
  brask::current_mode = code;
  s->mode = code;
  if (s->simulated() || !s->connected || !s->brask()) return 0;
  return brask::Brask_Instrument(s->session, mode);
}

long read_mode(short number, short* mode) {
  if (test_exec_abort_flag) return kAbortFlagSet;
  QuorvinSlot* s = slot(number);
  if (!s) return kBadSlot;
  if (s->simulated()) {
    sim_put(mode, static_cast<short>(brask::current_mode));
    return 0;
  }
  if (!s->connected || !s->brask()) return 0;
  char text[20] = {};
  const long status = brask::Brask_readInst(s->session, text);
  const int code = mode_in_reply(text);
  if (code < 0) return invalid_parameter(2);
  sim_put(mode, static_cast<short>(code));
  s->mode = code;
  return status;
}

// A port is remembered on success, completion codes included (a serial acknowledgement
// is one).
long set_port(short number, short port) {
  const long status = run_export(kIndependent, brask::Brask_Inst_Port, kSetter, number, port);
  if (status >= 0) slot(number)->port = port;
  return status;
}

long read_port(short number, short* port) {
  auto sim = [](short* out) {
    sim_put(out, simulated_port);
    return 0L;
  };
  const long status = run_export(kIndependent, brask::Brask_read_Inst_Port, sim, number, port);
  if (status >= 0 && port) slot(number)->port = *port;
  return status;
}

}  // namespace quorvin
