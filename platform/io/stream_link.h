// Links over one file descriptor (serial line, TCP socket): a bounded read-ahead buffer,
// reads that stop at the count, the term character or the deadline.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <vector>

#include "platform/io/link.h"

namespace varnel::io::detail {

class StreamLink : public Link {
 public:
  // Takes ownership of fd, which must be non-blocking.
  explicit StreamLink(int fd);
  ~StreamLink() override;

  Status read(std::uint8_t* buf, std::uint32_t count, std::uint32_t* got,
              const ReadRequest& request) override;
  Status write(const std::uint8_t* buf, std::uint32_t count, std::uint32_t* sent,
               const WriteRequest& request) override;
  Status discard_input() override;
  Status flush_output(bool discard) override;
  Status set_input_buffer(std::uint32_t size) override;

 protected:
  // Drops what the system holds for us beyond our own buffer.
  virtual void drop_system_input() = 0;
  virtual ssize_t raw_write(const std::uint8_t* buf, std::size_t count);
  // Bytes waiting: ours and the system's.
  std::uint32_t available() const;
  int fd() const { return fd_; }

 private:
  // Waits for input and takes what is there into the buffer; kSuccess when bytes came.
  Status fill(const Deadline& deadline);
  // Whether the other end has closed (a socket's peer, a pseudo-terminal's master).
  bool peer_closed() const;

  int fd_;
  std::vector<std::uint8_t> buf_;
  std::size_t head_ = 0;
  std::size_t tail_ = 0;
  bool peer_gone_ = false;
};

}  // namespace varnel::io::detail
