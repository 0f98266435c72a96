// The system exports that add to the template: the serial setters that move the host's
// port along with the test set, the save that waits for the setting to settle, and the
// clock readers that split the date and time texts into numbers.
#include <cstring>
#include <string_view>

#include "driver/api/export_parts.h"
#include "driver/brask/commands.h"
#include "driver/brask/instrument_io.h"
#include "driver/brask/text.h"

namespace quorvin {

namespace vio = varnel::io;

namespace {

// After the test set took a serial setting the host's port follows it, on a serial link
// only: a TCP/IP or GPIB session has no serial attributes, and the setting is already made.
template <class Setter, class T>
long serial_setting(short number, Setter setter, T value, vio::Attr attr, long host_value) {
  auto forward = [&](brask::ViSession vi, T v) -> long {
    const long status = setter(vi, v);
    if (brask::failed(status)) return status;
    varnel::sys::delay_seconds(0.25);
    const QuorvinSlot* s = slot(number);
    if (std::strcmp(s->bus, "RS232") != 0) return status;
    return brask::io().set_attribute(vi, attr, static_cast<vio::AttrValue>(host_value));
  };
  return run_export(kIndependentAnyConnection, forward, kSetter, number, value);
}

// Month, day, year from "MM-DD-YYYY" and hour, minute, second from "HH:MM:SS".
template <class Reader>
long read_clock(short number, Reader reader, long* month, long* day, long* year, long* hour, long* minute,
                long* second) {
  auto forward = [&](brask::ViSession vi, long*, long*, long*, long*, long*, long*) -> long {
    // Values of up to 79 characters arrive; only the exact lengths are split.
    char date[brask::kValueSize] = {};
    char time[brask::kValueSize] = {};
    const long status = reader(vi, date, time);
    if (std::strlen(date) != 10 || std::strlen(time) != 8) return status;
    auto field = [](const char* text, int at, int n) {
      return brask::leading_integer(std::string_view(text + at, static_cast<std::size_t>(n)));
    };
    sim_put(month, field(date, 0, 2));
    sim_put(day, field(date, 3, 2));
    sim_put(year, field(date, 6, 4));
    sim_put(hour, field(time, 0, 2));
    sim_put(minute, field(time, 3, 2));
    sim_put(second, field(time, 6, 2));
    return status;
  };
  return run_export(kIndependent, forward, kSimZero, number, month, day, year, hour, minute, second);
}

}  // namespace

long set_serial_baud(short number, long baud) {
  return serial_setting(number, brask::Brask_Sys_Serial_Baudrate, baud, vio::kAttrAsrlBaud, baud);
}
long set_serial_data_bits(short number, short bits) {
  return serial_setting(number, brask::Brask_Sys_Serial_Databits, bits, vio::kAttrAsrlDataBits, bits);
}
long set_serial_parity(short number, short parity) {
  return serial_setting(number, brask::Brask_Sys_Serial_Parity, parity, vio::kAttrAsrlParity, parity);
}
long set_serial_stop_bits(short number, short bits) {
  return serial_setting(number, brask::Brask_Sys_Serial_SBits, bits, vio::kAttrAsrlStopBits, 10L * bits);
}

long save_serial_settings(short number) {
  auto forward = [](brask::ViSession vi) -> long {
    const long status = brask::Brask_Sys_Serial_Save(vi);
    if (!brask::failed(status)) varnel::sys::delay_seconds(1.0);
    return status;
  };
  return run_export(kIndependentAnyConnection, forward, kSetter, number);
}

long read_powerup_time(short number, long* month, long* day, long* year, long* hour, long* minute, long* second) {
  return read_clock(number, brask::Brask_read_System_Powerup, month, day, year, hour, minute, second);
}
long read_clock_time(short number, long* month, long* day, long* year, long* hour, long* minute, long* second) {
  return read_clock(number, brask::Brask_read_System_Rtc, month, day, year, hour, minute, second);
}

}  // namespace quorvin
