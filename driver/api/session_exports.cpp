// The session exports: opening and closing a slot, its serial settings, reset, status
// texts, revision and raw reads.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "driver/api/export_parts.h"
#include "driver/brask/commands.h"
#include "driver/brask/instrument_io.h"
#include "driver/brask/text.h"

namespace quorvin {

namespace vio = varnel::io;

// The one definition of the simulation record that sim_values.h declares extern.
QuorvinSimValues sim_values;

namespace {

// Longest accepted GPIB resource text, checked after the bus and primary address are joined.
constexpr std::size_t kGpibResourceMax = 15;
constexpr std::size_t kHostMax = 35;

// Indexes shared by a slot's serial array and applied_serial_settings.
enum Serial { kBaud, kDataBits, kParity, kStopBits };

// The resource text of a test-set slot, or a refusal status.
long build_resource(const QuorvinSlot& s, std::string& resource) {
  const std::string_view bus = s.bus;
  const std::string_view primary = s.primary_address;
  if (bus.substr(0, 4) == "GPIB") {
    // For example, bus "GPIB0" and primary "7" give "GPIB0::7", which is 8 characters and so is
    // accepted. Any bus starting with "GPIB" takes this path.
    resource = std::string(bus) + "::" + std::string(primary);
    return resource.size() <= kGpibResourceMax && brask::command_safe(resource) ? 0 : invalid_parameter(6);
  }
  if (bus == "RS232") {
    const long port = brask::leading_integer(primary);
    // For example, primary "3" gives "ASRL3::INSTR". Only ports 1 to 32 fill resource.
    if (port >= 1 && port <= 32) resource = "ASRL" + std::to_string(port) + "::INSTR";
    return 0;  // any other port: the open fails with the I/O layer's status
  }
  if (bus == "ETHERNET") {
    // The host text must stay a host: no separator that would change the resource.
    if (primary.size() > kHostMax || !brask::command_safe(primary) ||
        primary.find(':') != std::string_view::npos)
      return invalid_parameter(6);
    resource = "TCPIP::" + std::string(primary) + "::INSTR";
    return 0;
  }
  // A bus that is not GPIB, RS232 or ETHERNET is refused before any open.
  return kUnsupportedBus;
}

long apply_serial_settings(QuorvinSlot& s) {
  long baud = 0;
  // Unless the option is "GUIDRIVEN", the slot's stored settings overwrite the library-wide
  // applied settings and supply the baud. Otherwise the baud is 19200 and the settings applied
  // earlier are reused.
  if (std::strcmp(s.option, "GUIDRIVEN") != 0) {
    std::copy(std::begin(s.serial), std::end(s.serial), applied_serial_settings);
    baud = s.serial[kBaud];
  } else {
    // A library that never opened a serial port has no applied settings yet: 8N1.
    baud = 19200;
    if (applied_serial_settings[kDataBits] == 0) applied_serial_settings[kDataBits] = 8;
    if (applied_serial_settings[kStopBits] == 0) applied_serial_settings[kStopBits] = 1;
  }
  const long parity = applied_serial_settings[kParity];
  const long stop = applied_serial_settings[kStopBits];
  struct Setting {
    bool apply;
    vio::Attr attr;
    // A parity outside 0..2 or stop bits other than 1 or 2 are not sent, so the port keeps its own
    // value. Stop bits 1 and 2 are sent as 10 and 20.
    long value;
  } const settings[] = {
      {true, vio::kAttrAsrlBaud, baud},
      {true, vio::kAttrAsrlDataBits, applied_serial_settings[kDataBits]},
      {parity >= 0 && parity <= 2, vio::kAttrAsrlParity, parity},
      {stop == 1 || stop == 2, vio::kAttrAsrlStopBits, stop == 2 ? 20L : 10L},
      {true, vio::kAttrAsrlFlowControl, static_cast<long>(vio::kFlowRtsCts)},
  };
  long status = 0;
  // Settings are applied in table order and the first failure stops the rest.
  for (const Setting& st : settings) {
    if (!st.apply) continue;
    status = brask::io().set_attribute(s.session, st.attr, static_cast<vio::AttrValue>(st.value));
    if (brask::failed(status)) return status;
  }
  return status;
}

}  // namespace

long open_slot(short number, const char* type, const char* part_number, const char* option, const char* bus,
               const char* primary, const char* secondary) {
  QuorvinSlot* s = slot(number);
  if (!s) return kBadSlot;
  long status = 0;
  // An open session is closed first. For a slot that is neither simulated nor a test set, the
  // close status is what the call returns.
  if (s->session) {
    status = close_slot(number);
    s->session = 0;
  }
  // A null text is stored as an empty text.
  auto copy = [](auto& field, const char* text) { brask::copy_bounded(field, text ? text : ""); };
  copy(s->type, type);
  copy(s->part_number, part_number);
  copy(s->option, option);
  copy(s->bus, bus);
  copy(s->primary_address, primary);
  copy(s->secondary_address, secondary);
  if (s->simulated()) return 0;
  if (!s->brask()) return status;

  std::string resource;
  if (const long refused = build_resource(*s, resource)) return refused;
  brask::ViSession session = 0;
  status = brask::Brask_init(resource.c_str(), 0, 0, &session);
  // The session is kept only when the open succeeded.
  s->session = brask::failed(status) ? 0 : session;
  if (brask::failed(status)) return status;
  // Serial settings are applied only after a successful open of an RS232 slot. If applying them
  // fails, connected stays false.
  if (std::strcmp(s->bus, "RS232") == 0) {
    const long serial = apply_serial_settings(*s);
    if (brask::failed(serial)) return serial;
  }
  s->connected = true;
  return status;
}

// Settings are only stored here; they take effect at the next open_slot of an RS232 slot without
// the "GUIDRIVEN" option.
long store_serial_settings(short number, long baudrate, long databits, long parity, long stopbits) {
  QuorvinSlot* s = slot(number);
  if (!s) return kBadSlot;
  s->serial[kBaud] = baudrate;
  s->serial[kDataBits] = databits;
  s->serial[kParity] = parity;
  s->serial[kStopBits] = stopbits;
  return 0;
}

long reset_slot(short number) {
  QuorvinSlot* s = slot(number);
  if (!s) return kBadSlot;
  if (!s->brask() || !s->connected) return 0;
  // A connected test-set slot without a session answers kNoSession.
  return s->session ? brask::Brask_reset(s->session) : kNoSession;
}

long close_slot(short number) {
  QuorvinSlot* s = slot(number);
  if (!s) return kBadSlot;
  if (!s->brask()) return 0;
  if (!s->session) return kNoSession;
  const long status = brask::Brask_close(s->session);
  // connected and session are cleared whatever status the close returned.
  s->connected = false;
  s->session = 0;
  return status;
}

long describe_status_code(short number, long code, char* message) {
  constexpr std::size_t kMessage = 256;
  if (!message) return invalid_parameter(3);
  code = vio::normalized_status(code);
  // The message buffer is taken as 256 bytes. The default text is written first, so it stays when
  // no text is found or the slot cannot be asked.
  brask::copy_bounded(message, kMessage, "Unknown Error Code.");
  // Codes with a library text are answered without looking at the slot.
  if (const char* text = status_text(code)) {
    brask::copy_bounded(message, kMessage, text);
    return 0;
  }
  QuorvinSlot* s = slot(number);
  if (!s) return kBadSlot;
  if (!s->brask() || !s->connected) return 0;
  return brask::Brask_errorMessage(s->session, code, message);
}

long revision_of_instrument(brask::ViSession, char* software, char* firmware) {
  sim_put(software, "2.15:N/A");
  sim_put(firmware, "NA:N/A");
  return 0;
}

long revision_of_simulation(char* software, char* firmware) {
  sim_put(software, "2.15:SIMULATED");
  sim_put(firmware, "NA:SIMULATED");
  return 0;
}

long read_instrument_data(brask::ViSession vi, long count, char* buffer, long* got) {
  std::int32_t read = 0;
  const long status = brask::Brask_readInstrData(
      vi, static_cast<std::int32_t>(std::clamp(count, -1L, long{INT32_MAX})), buffer, &read);
  if (got) *got = read;
  return status;
}

}  // namespace quorvin
