// What every card and relay-unit driver has alike: declared and defined per prefix, the
// definitions forwarding to the driver's engine object D.
#pragma once

#include <cstdio>

#include "driver/testsys/driver_codes.h"
#include "driver/testsys/range_check.h"
#include "platform/io/session.h"

namespace quorvin::testsys {

// The driver's revision text and "NA" for the instrument's (outputs of 256 characters).
inline Status copy_revisions(const char* revision, char* driver_revision, char* instrument_revision) {
  if (!driver_revision) return param_error(2);
  if (!instrument_revision) return param_error(3);
  std::snprintf(driver_revision, 256, "%s", revision);
  std::snprintf(instrument_revision, 256, "%s", "NA");
  return 0;
}

// After a failed open: closes the session and the resource manager that were opened, and
// returns the open's status with the session out at 0.
inline Status init_clean_up(Session rm, Session* session, Status status) {
  if (session && *session) varnel::io::close(*session);
  if (rm) varnel::io::close(rm);
  if (session) *session = 0;
  return status;
}

}  // namespace quorvin::testsys

#define QUORVIN_SWITCH_DRIVER_DECL(P)                                                      \
  Status P##Status(short index, short* states);                                            \
  Status P##selfTest();                                                                    \
  Status P##errorQuery();                                                                  \
  Status P##errorMessage(long session, Status status, char* message);                      \
  Status P##revisionQuery(long session, char* driver_revision, char* instrument_revision); \
  Status P##close(long session);                                                           \
  Status P##initCleanUp(Session rm, Session* session, Status status);                      \
  QUORVIN_RANGE_CHECKS(P)

#define QUORVIN_SWITCH_DRIVER_DEF(P, D)                                                               \
  Status P##Status(short index, short* states) { return testsys::D.status(index, states); }          \
  Status P##selfTest() { return testsys::kSelfTestNotSupported; }                                     \
  Status P##errorQuery() { return testsys::kErrorQueryNotSupported; }                                 \
  Status P##errorMessage(long session, Status status, char* message) {                                \
    return testsys::D.error_message(session, status, message);                                        \
  }                                                                                                   \
  Status P##revisionQuery(long, char* driver_revision, char* instrument_revision) {                   \
    return testsys::D.revision(driver_revision, instrument_revision);                                 \
  }                                                                                                   \
  Status P##close(long) { return testsys::D.close(); }                                                \
  Status P##initCleanUp(Session rm, Session* session, Status status) {                                \
    return testsys::init_clean_up(rm, session, status);                                               \
  }
