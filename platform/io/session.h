// Instrument sessions: one resource manager, sessions opened by resource text, and the
// operations the instrument drivers build on. Every operation returns a Status
// (codes.h); outputs are written only on the paths the comment names.
//
// Resources (letters in any case):
//   ASRL<n>[::INSTR]                       serial port COM<n> through the port map (port_map.h)
//   TCPIP[<b>]::<host>::<port>::SOCKET     raw TCP socket
//   TCPIP[<b>]::<host>[::<device>][::INSTR] VXI-11 instrument (device name default "inst0")
//   GPIB[<b>]::<primary>[::<secondary>][::INSTR], GPIB[<b>]::INTFC
//                                          no GPIB on this system: kErrorRsrcNotFound
// <host> is an IPv4 address or a host name (letters, digits, '-', '.'); it is resolved by
// the system resolver, never handed to a shell.
//
// Reads end at the count (kSuccessMaxCount), at the term character when termination is on
// (kSuccessTermChar), at the end of a message (VXI-11: kSuccess) or at the time-out
// (kErrorTimeout, with the bytes received so far counted in *ret_count). Termination is on
// while kAttrTermCharEnable is set and, on serial ports, also while kAttrAsrlEndIn is
// kEndTermChar. Bytes that arrive after a read ended stay for the next read until a flush
// discards them (VXI-11: what the instrument still holds goes only with device_clear()).
// A peer that closes or a device that goes away gives kErrorConnLost.
//
// A new session has: time-out 2000 ms, term character LF, termination off, END on writes;
// serial ports 9600 baud, 8 data bits, no parity, 1 stop bit, no flow control, END_IN
// term character, END_OUT none. A pseudo-terminal keeps no data bits or parity: those
// settings are accepted and remembered, as is flow control it cannot honour.
//
// One thread drives a session at a time; sessions of different threads do not interfere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/io/codes.h"

namespace varnel::io {

// Opens the resource manager. Each call gives a new manager session; closing it closes
// every session opened through it.
Status open_default_rm(Session* rm);

// Opens a resource. access_mode: kNoLock (locks are accepted and ignored: one process
// owns its ports). open_timeout_ms bounds a TCP connection (0: the default of 5000 ms).
// On failure *session is 0. status_description() on the manager then also explains the
// failure (e.g. that GPIB is not available on this system).
Status open(Session rm, std::string_view resource, std::uint32_t access_mode,
            std::uint32_t open_timeout_ms, Session* session);

// Closes a session, a find list, an event context, or a manager and all it opened.
Status close(Session s);

Status set_attribute(Session s, Attr attr, AttrValue value);
Status get_attribute(Session s, Attr attr, AttrValue* value);
// Text attributes (kAttrRsrcName, kAttrRsrcClass, kAttrTcpip*); the text is cut to
// size - 1 bytes and always terminated.
Status get_attribute_text(Session s, Attr attr, char* text, std::size_t size);

// Sizes of the read/write buffers (mask kReadBuf, kWriteBuf, kIoInBuf, kIoOutBuf), 1 byte
// to 1 MiB.
Status set_buffer(Session s, std::uint16_t mask, std::uint32_t size);
// Discards (kReadBufDiscard, kIoInBufDiscard, kReadBuf: every byte received and not yet
// read, in the session and in the device driver, as tcflush does) or sends
// (kWriteBuf, kIoOutBuf) or discards (kIoOutBufDiscard) pending output. kWriteBufDiscard
// discards the session's write buffer, which unbuffered writes leave empty: bytes already
// written still go out.
Status flush(Session s, std::uint16_t mask);

// Reads at most count bytes into buf; *ret_count (may be null) gets the number stored.
// Never writes past buf + count.
Status read(Session s, void* buf, std::uint32_t count, std::uint32_t* ret_count);
// Writes count bytes; *ret_count (may be null) gets the number sent.
Status write(Session s, const void* buf, std::uint32_t count, std::uint32_t* ret_count);

// Serial poll (VXI-11). Serial ports and sockets: kErrorNsupOper.
Status read_status_byte(Session s, std::uint16_t* status_byte);
// Group-execute trigger (VXI-11). Serial ports and sockets: kErrorNsupOper.
Status assert_trigger(Session s, std::uint16_t protocol);
// Device clear (VXI-11); on serial ports and sockets it discards both buffers.
Status device_clear(Session s);

// Service-request events (VXI-11 interrupt channel), queue mechanism only.
// enable: kSuccessEventEnabled when it already was; disable: kSuccessEventDisabled when
// it was not. Sessions without service requests: kErrorInvEvent.
Status enable_event(Session s, EventType type, std::uint16_t mechanism, std::uint32_t context);
Status disable_event(Session s, EventType type, std::uint16_t mechanism);
Status discard_events(Session s, EventType type, std::uint16_t mechanism);
// Waits up to timeout_ms for a queued event of type (or kAllEnabledEvents). *out_type
// and *out_context (both may be null) get the event and its context, which the caller
// closes with close(); without a context pointer the context is closed at once.
Status wait_on_event(Session s, EventType type, std::uint32_t timeout_ms, EventType* out_type,
                     Session* out_context);

// Finds the resources whose text matches pattern ("?" any character, "*" the previous
// item repeated, "+" once or more, "[0-9]" / "[^...]" classes, "|" alternatives, "(...)"
// groups; letters in any case). Only serial ports can be listed: "ASRL<n>::INSTR" for
// each COM number of the port map, ascending. On success *find_list (may be null) is a
// session for find_next(), *count (may be null) the number of matches and desc (room for
// desc_size bytes, kFindBufferLength is enough) the first match. No match:
// kErrorRsrcNotFound.
Status find_resources(Session rm, std::string_view pattern, Session* find_list,
                      std::uint32_t* count, char* desc, std::size_t desc_size);
// The next match of a find list; past the last: kErrorRsrcNotFound.
Status find_next(Session find_list, char* desc, std::size_t desc_size);

// Text of a status, cut to size - 1 bytes (256 bytes are always enough). Returns
// kSuccess for a known status, kWarnUnknownStatus (with a text naming the code)
// otherwise. When s is a session or manager whose last operation failed with this status
// and left a more precise explanation, that explanation is given instead; for a handle
// that is not open (0, or closed since) the same holds for the last failed open of the
// calling thread.
Status status_description(Session s, Status status, char* desc, std::size_t size);

}  // namespace varnel::io
