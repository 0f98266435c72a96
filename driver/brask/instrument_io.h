// The instrument I/O operations the driver uses, reached through one table so that tests
// can stand in for links this machine lacks (GPIB) and script failures exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/io/codes.h"

namespace brask {

namespace vio = varnel::io;

struct InstrumentIo {
  vio::Status (*open_default_rm)(vio::Session* rm);
  vio::Status (*open)(vio::Session rm, std::string_view resource, std::uint32_t access_mode,
                      std::uint32_t open_timeout_ms, vio::Session* session);
  vio::Status (*close)(vio::Session s);
  vio::Status (*set_attribute)(vio::Session s, vio::Attr attr, vio::AttrValue value);
  vio::Status (*get_attribute)(vio::Session s, vio::Attr attr, vio::AttrValue* value);
  vio::Status (*set_buffer)(vio::Session s, std::uint16_t mask, std::uint32_t size);
  vio::Status (*flush)(vio::Session s, std::uint16_t mask);
  vio::Status (*read)(vio::Session s, void* buf, std::uint32_t count, std::uint32_t* ret_count);
  vio::Status (*write)(vio::Session s, const void* buf, std::uint32_t count, std::uint32_t* ret_count);
  vio::Status (*read_status_byte)(vio::Session s, std::uint16_t* status_byte);
  vio::Status (*enable_event)(vio::Session s, vio::EventType type, std::uint16_t mechanism,
                              std::uint32_t context);
  vio::Status (*disable_event)(vio::Session s, vio::EventType type, std::uint16_t mechanism);
  vio::Status (*wait_on_event)(vio::Session s, vio::EventType type, std::uint32_t timeout_ms,
                               vio::EventType* out_type, vio::Session* out_context);
  vio::Status (*status_description)(vio::Session s, vio::Status status, char* desc, std::size_t size);
};

// The operations in use: the I/O layer's unless a test installed others.
const InstrumentIo& io();
// Installs a table (not owned); nullptr restores the I/O layer's.
void set_instrument_io(const InstrumentIo* table);
// The I/O layer's own table.
const InstrumentIo& platform_io();

}  // namespace brask
