// Texts of the statuses the layer gives.
#include "platform/io/link.h"

namespace varnel::io::detail {

namespace {

// One row of the lookup table. The text is a string literal with static storage, so a caller may
// keep the returned pointer indefinitely.
struct StatusText {
  Status status;
  const char* text;
};

// Successes, warnings and errors share one table. Row order changes nothing unless a code appears
// twice, in which case the scan returns the earlier row. A status that the layer can return but
// that has no row here gets no text.
constexpr StatusText kTexts[] = {
    {kSuccess, "Operation completed successfully."},
    {kSuccessEventEnabled, "The event type is already enabled for this mechanism."},
    {kSuccessEventDisabled, "The event type is already disabled for this mechanism."},
    {kSuccessQueueEmpty, "The event queue was empty."},
    {kSuccessTermChar, "The read ended at the termination character."},
    {kSuccessMaxCount, "The read ended after the number of bytes asked for."},
    {kWarnQueueOverflow, "Events were lost: the event queue was full."},
    {kWarnNullObject, "The session handle is not open; nothing was closed."},
    {kWarnUnknownStatus, "The status code is not known."},
    {kWarnNsupBuf, "The buffer setting is not supported by this resource."},
    {kErrorSystem, "Unknown system error."},
    {kErrorInvObject, "Invalid session handle."},
    {kErrorRsrcLocked, "The resource is locked by another session."},
    {kErrorInvExpr, "Invalid search expression."},
    {kErrorRsrcNotFound, "Resource not available: not present on this system, or not reachable."},
    {kErrorInvRsrcName, "Invalid resource text."},
    {kErrorInvAccessMode, "Invalid access mode."},
    {kErrorTimeout, "Time-out: the operation did not complete in time."},
    {kErrorClosingFailed, "Closing the session failed."},
    {kErrorNsupAttr, "The attribute is not supported by this resource."},
    {kErrorNsupAttrState, "The attribute value is not supported by this resource."},
    {kErrorAttrReadOnly, "The attribute is read-only."},
    {kErrorInvEvent, "The event type is not supported by this resource."},
    {kErrorInvMechanism, "The event mechanism is not supported."},
    {kErrorNotEnabled, "The event type is not enabled for the queue mechanism."},
    {kErrorOutputProtocol, "Protocol error while sending."},
    {kErrorInputProtocol, "Protocol error while receiving."},
    {kErrorAlloc, "Not enough memory, or a buffer size out of range."},
    {kErrorInvMask, "Invalid buffer mask."},
    {kErrorIo, "Input/output error on the link."},
    {kErrorNsupOper, "The operation is not supported by this resource."},
    {kErrorAsrlParity, "Parity error on the serial line."},
    {kErrorAsrlFraming, "Framing error on the serial line."},
    {kErrorAsrlOverrun, "Overrun on the serial line: data were lost."},
    {kErrorRsrcBusy, "The resource is in use."},
    {kErrorInvParameter, "Invalid parameter."},
    {kErrorInvProtocol, "Invalid protocol."},
    {kErrorInvSize, "Invalid size."},
    {kErrorInvLength, "Invalid length."},
    {kErrorConnLost, "The connection was lost: the peer closed it or the device went away."},
    {kErrorMachineNotAvailable, "The remote machine does not exist or does not answer."},
};

}  // namespace

// Finds the sentence by a linear scan of the 41 rows. For example, kErrorTimeout yields the
// time-out sentence and kSuccess the completion sentence.
const char* status_text(Status status) {
  for (const auto& t : kTexts) {
    // The first matching row wins, so the scan stops there.
    if (t.status == status) return t.text;
  }
  // An unlisted code gives nullptr, not the kWarnUnknownStatus sentence, so callers must test for
  // null before printing.
  return nullptr;
}

}  // namespace varnel::io::detail
