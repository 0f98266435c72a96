// Status, attribute and option codes of the instrument I/O layer.
//
// A status is a signed 32-bit value carried in a long: 0 success, negative an error,
// positive a warning or a completion code that counts as success and that callers pass
// on. Codes are written in hexadecimal as the drivers compare them; make_status() turns
// such a hexadecimal code into the signed value (0xBFFF0015 becomes a negative long).
#pragma once

#include <cstddef>
#include <cstdint>

namespace varnel::io {

using Status = long;
using Session = std::uint32_t;  // 0 is no session
using AttrValue = std::uint64_t;

constexpr Status make_status(std::uint32_t hex) {
  return static_cast<Status>(static_cast<std::int32_t>(hex));
}
// The eight hexadecimal digits of a status ("0x%08lX" of the 32-bit pattern).
constexpr std::uint32_t status_hex(Status s) { return static_cast<std::uint32_t>(s); }
// A status handed in by a caller: only its low 32 bits count, so a code written as
// 0xBFFF0015 arrives as the same error whether the caller's long sign-extended it or not.
constexpr Status normalized_status(Status s) { return make_status(status_hex(s)); }

// --- Completion codes and warnings (positive) ---
inline constexpr Status kSuccess = 0;
inline constexpr Status kSuccessEventEnabled = make_status(0x3FFF0002);   // event was already enabled
inline constexpr Status kSuccessEventDisabled = make_status(0x3FFF0003);  // event was already disabled
inline constexpr Status kSuccessQueueEmpty = make_status(0x3FFF0004);
inline constexpr Status kSuccessTermChar = make_status(0x3FFF0005);  // read ended by the term character
inline constexpr Status kSuccessMaxCount = make_status(0x3FFF0006);  // read ended by the count
inline constexpr Status kWarnQueueOverflow = make_status(0x3FFF000C);
inline constexpr Status kWarnNullObject = make_status(0x3FFF0082);
inline constexpr Status kWarnUnknownStatus = make_status(0x3FFF0085);
inline constexpr Status kWarnNsupBuf = make_status(0x3FFF0088);

// --- Errors (negative) ---
inline constexpr Status kErrorSystem = make_status(0xBFFF0000);
inline constexpr Status kErrorInvObject = make_status(0xBFFF000E);   // invalid session handle
inline constexpr Status kErrorRsrcLocked = make_status(0xBFFF000F);
inline constexpr Status kErrorInvExpr = make_status(0xBFFF0010);     // bad search pattern
inline constexpr Status kErrorRsrcNotFound = make_status(0xBFFF0011);  // resource not available
inline constexpr Status kErrorInvRsrcName = make_status(0xBFFF0012);
inline constexpr Status kErrorInvAccessMode = make_status(0xBFFF0013);
inline constexpr Status kErrorTimeout = make_status(0xBFFF0015);
inline constexpr Status kErrorClosingFailed = make_status(0xBFFF0016);
inline constexpr Status kErrorNsupAttr = make_status(0xBFFF001D);
inline constexpr Status kErrorNsupAttrState = make_status(0xBFFF001E);
inline constexpr Status kErrorAttrReadOnly = make_status(0xBFFF001F);
inline constexpr Status kErrorInvEvent = make_status(0xBFFF0026);
inline constexpr Status kErrorInvMechanism = make_status(0xBFFF0027);
inline constexpr Status kErrorNotEnabled = make_status(0xBFFF002F);
inline constexpr Status kErrorOutputProtocol = make_status(0xBFFF0036);
inline constexpr Status kErrorInputProtocol = make_status(0xBFFF0037);
inline constexpr Status kErrorAlloc = make_status(0xBFFF003C);
inline constexpr Status kErrorInvMask = make_status(0xBFFF003D);
inline constexpr Status kErrorIo = make_status(0xBFFF003E);
inline constexpr Status kErrorNsupOper = make_status(0xBFFF0067);
inline constexpr Status kErrorAsrlParity = make_status(0xBFFF006A);
inline constexpr Status kErrorAsrlFraming = make_status(0xBFFF006B);
inline constexpr Status kErrorAsrlOverrun = make_status(0xBFFF006C);
inline constexpr Status kErrorRsrcBusy = make_status(0xBFFF0072);
inline constexpr Status kErrorInvParameter = make_status(0xBFFF0078);
inline constexpr Status kErrorInvProtocol = make_status(0xBFFF0079);
inline constexpr Status kErrorInvSize = make_status(0xBFFF007B);
inline constexpr Status kErrorInvLength = make_status(0xBFFF0083);
inline constexpr Status kErrorConnLost = make_status(0xBFFF00A6);   // peer closed or device gone
inline constexpr Status kErrorMachineNotAvailable = make_status(0xBFFF00A7);  // host unknown / unreachable

// --- Attributes ---
using Attr = std::uint32_t;
// Every session
inline constexpr Attr kAttrRsrcClass = 0xBFFF0001;       // text: "INSTR", "SOCKET"
inline constexpr Attr kAttrRsrcName = 0xBFFF0002;        // text: the resource as opened
inline constexpr Attr kAttrUserData = 0x3FFF0007;        // any value the caller stores
inline constexpr Attr kAttrSendEndEnable = 0x3FFF0016;   // bool: mark the end of each write
inline constexpr Attr kAttrTermChar = 0x3FFF0018;        // 0..255
inline constexpr Attr kAttrTimeout = 0x3FFF001A;         // milliseconds; kTimeoutImmediate/Infinite
inline constexpr Attr kAttrIoProtocol = 0x3FFF001C;
inline constexpr Attr kAttrRdBufOperMode = 0x3FFF002A;   // kFlushOnAccess .. kFlushDisable
inline constexpr Attr kAttrRdBufSize = 0x3FFF002B;       // read-only; set_buffer() changes it
inline constexpr Attr kAttrWrBufOperMode = 0x3FFF002D;
inline constexpr Attr kAttrWrBufSize = 0x3FFF002E;       // read-only; set_buffer() changes it
inline constexpr Attr kAttrSuppressEndEnable = 0x3FFF0036;
inline constexpr Attr kAttrTermCharEnable = 0x3FFF0038;  // bool: a read ends at the term character
inline constexpr Attr kAttrRmSession = 0x3FFF00C4;       // read-only: the resource manager of a session
inline constexpr Attr kAttrIntfType = 0x3FFF0171;        // read-only: kIntfGpib / kIntfAsrl / kIntfTcpip
inline constexpr Attr kAttrIntfNum = 0x3FFF0176;         // read-only: board number
inline constexpr Attr kAttrMaxQueueLength = 0x3FFF0005;  // events kept per session
// Serial (ASRL)
inline constexpr Attr kAttrAsrlBaud = 0x3FFF0021;
inline constexpr Attr kAttrAsrlDataBits = 0x3FFF0022;   // 5..8
inline constexpr Attr kAttrAsrlParity = 0x3FFF0023;     // kParity*
inline constexpr Attr kAttrAsrlStopBits = 0x3FFF0024;   // kStopOne, kStopTwo
inline constexpr Attr kAttrAsrlFlowControl = 0x3FFF0025;  // kFlow*
inline constexpr Attr kAttrAsrlAvailNum = 0x3FFF00AC;   // read-only: bytes waiting to be read
inline constexpr Attr kAttrAsrlEndIn = 0x3FFF00B3;      // kEnd*
inline constexpr Attr kAttrAsrlEndOut = 0x3FFF00B4;     // kEnd*
inline constexpr Attr kAttrAsrlXonChar = 0x3FFF00C1;
inline constexpr Attr kAttrAsrlXoffChar = 0x3FFF00C2;
// TCP/IP
inline constexpr Attr kAttrTcpipAddr = 0xBFFF0195;        // text, read-only: peer address
inline constexpr Attr kAttrTcpipHostname = 0xBFFF0196;    // text, read-only: host as given
inline constexpr Attr kAttrTcpipPort = 0x3FFF0197;        // read-only (SOCKET)
inline constexpr Attr kAttrTcpipDeviceName = 0xBFFF0199;  // text, read-only (INSTR)
inline constexpr Attr kAttrTcpipNoDelay = 0x3FFF019A;     // bool (SOCKET)
inline constexpr Attr kAttrTcpipKeepAlive = 0x3FFF019B;   // bool (SOCKET)
// GPIB (for a future back end)
inline constexpr Attr kAttrGpibPrimaryAddr = 0x3FFF0172;
inline constexpr Attr kAttrGpibSecondaryAddr = 0x3FFF0173;

// --- Attribute values ---
inline constexpr AttrValue kTimeoutImmediate = 0;
inline constexpr AttrValue kTimeoutInfinite = 0xFFFFFFFFu;
inline constexpr AttrValue kFlushOnAccess = 1;
inline constexpr AttrValue kFlushWhenFull = 2;
inline constexpr AttrValue kFlushDisable = 3;
inline constexpr AttrValue kParityNone = 0;
inline constexpr AttrValue kParityOdd = 1;
inline constexpr AttrValue kParityEven = 2;
inline constexpr AttrValue kParityMark = 3;
inline constexpr AttrValue kParitySpace = 4;
inline constexpr AttrValue kStopOne = 10;
inline constexpr AttrValue kStopOneAndHalf = 15;  // not supported by termios: refused
inline constexpr AttrValue kStopTwo = 20;
inline constexpr AttrValue kFlowNone = 0;
inline constexpr AttrValue kFlowXonXoff = 1;
inline constexpr AttrValue kFlowRtsCts = 2;
inline constexpr AttrValue kFlowDtrDsr = 4;  // not supported by termios: refused
inline constexpr AttrValue kEndNone = 0;
inline constexpr AttrValue kEndLastBit = 1;   // refused
inline constexpr AttrValue kEndTermChar = 2;
inline constexpr AttrValue kEndBreak = 3;     // END_OUT only: a break after each write
inline constexpr AttrValue kProtNormal = 1;
inline constexpr AttrValue kProt4882Strings = 4;
inline constexpr AttrValue kIntfGpib = 1;
inline constexpr AttrValue kIntfAsrl = 4;
inline constexpr AttrValue kIntfTcpip = 6;

// --- Buffer masks of set_buffer() and flush() ---
inline constexpr std::uint16_t kReadBuf = 1;            // set_buffer: read buffer; flush: discard it
inline constexpr std::uint16_t kWriteBuf = 2;           // set_buffer: write buffer; flush: send it
inline constexpr std::uint16_t kReadBufDiscard = 4;     // discard everything received, not yet read
inline constexpr std::uint16_t kWriteBufDiscard = 8;    // discard the session's write buffer
inline constexpr std::uint16_t kIoInBuf = 16;
inline constexpr std::uint16_t kIoOutBuf = 32;
inline constexpr std::uint16_t kIoInBufDiscard = 64;
inline constexpr std::uint16_t kIoOutBufDiscard = 128;

// --- Events ---
using EventType = std::uint32_t;
inline constexpr EventType kEventServiceRequest = 0x3FFF200B;
inline constexpr EventType kAllEnabledEvents = 0x3FFF7FFF;
inline constexpr std::uint16_t kQueue = 1;          // event mechanism: queue, fetched by wait_on_event
inline constexpr std::uint16_t kHandler = 2;        // not supported (no call-backs)
inline constexpr std::uint16_t kSuspendHandler = 4;
inline constexpr std::uint16_t kAllMechanisms = 0xFFFF;

// --- Open ---
inline constexpr std::uint32_t kNoLock = 0;
inline constexpr std::uint32_t kExclusiveLock = 1;
inline constexpr std::uint32_t kLoadConfig = 4;
inline constexpr std::uint16_t kTriggerProtDefault = 0;

// Room for a resource description returned by find_resources()/find_next().
inline constexpr std::size_t kFindBufferLength = 256;

}  // namespace varnel::io
