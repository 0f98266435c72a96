// A scripted stand-in for the instrument I/O layer: it records every operation the driver
// makes and answers reads, writes and status-byte polls from a script. Installed for the
// life of a FakeIoScope.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "driver/brask/instrument_io.h"

namespace brask::testing {

struct FakeRead {
  std::string bytes;
  long status = 1;  // 1: completion by the bytes (term character when they end in LF)
};

struct FakeIo {
  // Script
  long open_rm_status = 0;
  long open_status = 0;
  std::deque<FakeRead> reads;              // none left: a time-out
  std::deque<long> write_statuses;         // none left: success
  std::deque<std::uint16_t> status_bytes;  // none left: 0
  std::map<vio::Attr, long> set_attribute_failures;
  long flush_status = 0;
  long disable_event_status = 0;
  long close_status = 0;
  long stb_status = 0;
  long wait_status = 0;

  // Record
  std::vector<std::string> writes;  // bytes of each write
  std::vector<std::string> log;     // every operation, in order
  std::map<vio::Session, std::map<vio::Attr, vio::AttrValue>> attributes;
  std::vector<vio::Session> closed;
  std::string opened_resource;
  int stb_polls = 0;

  vio::Session next_session = 100;
  vio::Session rm = 0;

  // Writes joined, for comparing whole exchanges.
  std::string written() const;
  void clear_record();
};

// The fake in use (valid inside a FakeIoScope).
FakeIo& fake();

class FakeIoScope {
 public:
  FakeIoScope();
  ~FakeIoScope();
  FakeIoScope(const FakeIoScope&) = delete;
  FakeIoScope& operator=(const FakeIoScope&) = delete;
  FakeIo& io() { return fake(); }
};

}  // namespace brask::testing
