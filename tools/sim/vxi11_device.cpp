/*
 * Holds the instrument side of a VXI-11 link. create_link accepts the configured name or one of
 * more_devices. write hands data to the link's LineDevice and queues the Response list it returns.
 * read waits under mutex_ on changed_ until the front queued message is ready, then hands out at
 * most the requested bytes. queue_responses, send_unsolicited, drop_connections and stop all wake
 * those waiters, and the last two make waiting reads return false so the carrier closes the
 * connection. Service requests leave through raise_, and only after enable_service_requests turned
 * them on and a channel with a nonzero port exists.
 */
#include "tools/sim/vxi11_device.h"

#include <algorithm>
#include <cctype>

#include "platform/io/rpc.h"
#include "tools/sim/stream_util.h"

namespace varnel::sim {

namespace {

namespace rpc = io::rpc;

// Upper bound on one read's wait, whatever the client asks: an io_timeout of 0xFFFFFFFF ms still
// waits at most 60 s.
constexpr std::uint32_t kMaxReadWaitMs = 60000;

// Folds each byte through unsigned char so bytes above 127 are valid std::tolower input; device
// names match case-insensitively, "INST0" as "inst0".
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

Vxi11Device::Vxi11Device(LineDevice& device, Options options, RaiseInterrupt raise)
    : device_(device), options_(std::move(options)), raise_(std::move(raise)) {
  // The destructor detaches before stop(), so no unsolicited bytes or service request reach this
  // object while it is torn down.
  device_.attach(this);
}

Vxi11Device::~Vxi11Device() {
  device_.detach(this);
  stop();
}

Vxi11Device::LinkReply Vxi11Device::create_link(const std::string& device_name) {
  detail::sleep_unless(options_.link_delay, stop_);
  LinkReply reply;
  reply.max_receive_size = options_.max_receive_size;
  LineDevice* further = nullptr;
  // A later matching entry replaces an earlier one. A name that matches both device_name and an
  // entry routes its writes to the entry's device.
  for (const auto& [name, device] : options_.more_devices)
    if (lower(device_name) == lower(name)) further = device;
  if (!further && lower(device_name) != lower(options_.device_name)) {
    // Refused names get link 0 and are not counted in links_.
    reply.error = rpc::kErrNotAccessible;
    return reply;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Link numbers start at 1 and only grow. Clearing drop_requested_ lets reads wait again after
    // drop_connections.
    reply.link = next_link_++;
    drop_requested_ = false;
    if (further) link_devices_[reply.link] = further;
  }
  ++links_;
  // Runs on every successful create_link, even while another link is still open.
  device_.reset_input();
  device_.control("CONNECT");
  return reply;
}

void Vxi11Device::write(const std::string& data, bool end, std::int32_t link) {
  // Links absent from link_devices_, unknown numbers included, write to the first device.
  LineDevice* target = &device_;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = link_devices_.find(link);
    if (it != link_devices_.end()) target = it->second;
  }
  // receive runs without mutex_ held, so a slow device does not block reads; its responses are
  // queued under the lock afterwards.
  std::vector<Response> responses = target->receive(data, end);
  std::lock_guard<std::mutex> lock(mutex_);
  queue_responses(responses);
}

void Vxi11Device::queue_responses(const std::vector<Response>& responses) {
  auto now = std::chrono::steady_clock::now();
  for (const Response& r : responses) {
    // Empty responses are dropped unless they carry a disconnect; read turns such a bare
    // disconnect into a closed connection.
    if (r.bytes.empty() && !r.disconnect) continue;
    // The queue is FIFO. A response with a 200 ms delay holds back everything queued after it,
    // even responses with shorter delays.
    output_.push_back(Message{now + r.delay, r.bytes, r.disconnect});
  }
  changed_.notify_all();
}

bool Vxi11Device::read(std::uint32_t request, std::uint32_t io_timeout_ms, std::uint32_t flags,
                       std::uint8_t term_char, ReadReply* reply) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto until = std::chrono::steady_clock::now() + Millis{std::min(io_timeout_ms, kMaxReadWaitMs)};
  // Waking at the front message's ready time delivers a delayed message without any notify.
  while (!stop_ && !drop_requested_) {
    auto now = std::chrono::steady_clock::now();
    if (!output_.empty() && output_.front().ready <= now) break;
    if (now >= until) break;
    auto wake_at = until;
    if (!output_.empty()) wake_at = std::min(wake_at, output_.front().ready);
    changed_.wait_until(lock, wake_at);
  }
  // false means no reply at all; the carrier closes the connection.
  if (stop_ || drop_requested_) return false;
  *reply = ReadReply{};
  if (output_.empty() || output_.front().ready > std::chrono::steady_clock::now()) {
    reply->error = rpc::kErrIoTimeout;
    return true;
  }
  Message& m = output_.front();
  if (m.bytes.empty() && m.disconnect) {  // a disconnect without bytes
    output_.pop_front();
    return false;
  }
  // Example: front "1.0\n2.0\n", request 100, term char '\n' set. n starts at 8, the '\n' at index
  // 3 cuts it to 4 and sets the TERMCHAR reason; "2.0\n" stays at the front for the next read.
  std::size_t n = std::min<std::size_t>(request, m.bytes.size());
  if (flags & rpc::kFlagTermCharSet) {
    std::size_t at = m.bytes.find(static_cast<char>(term_char));
    if (at != std::string::npos && at < n) {
      n = at + 1;
      reply->reason |= rpc::kReasonTermChar;
    }
  }
  reply->data = m.bytes.substr(0, n);
  m.bytes.erase(0, n);
  // END is set only once a message is used up, and only then is its disconnect passed on as
  // close_after. A partial read reports the request count only when exactly request bytes went
  // out.
  if (m.bytes.empty()) {
    reply->reason |= rpc::kReasonEnd;
    reply->close_after = m.disconnect;
    output_.pop_front();
  } else if (n == request) {
    reply->reason |= rpc::kReasonRequestCount;
  }
  lock.unlock();
  // The transcript is written after unlocking, always to the first device, even for links routed
  // elsewhere.
  device_.transcript().add(Transcript::Direction::Sent, reply->data);
  return true;
}

std::uint8_t Vxi11Device::read_status_byte() { return device_.control("READSTB"); }

void Vxi11Device::event(const char* name) { device_.control(name); }

void Vxi11Device::clear() {
  device_.control("CLEAR");
  std::lock_guard<std::mutex> lock(mutex_);
  // Drops every queued message, including delayed and unsolicited ones.
  output_.clear();
}

void Vxi11Device::enable_service_requests(bool on, const std::string& handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  srq_enabled_ = on;
  srq_handle_ = handle;
}

std::int32_t Vxi11Device::create_interrupt_channel(InterruptChannel channel, std::uint32_t family) {
  // A refused request leaves the previous channel in place.
  if (family != 0 || channel.port == 0) return rpc::kErrNotSupported;
  std::lock_guard<std::mutex> lock(mutex_);
  // The generation grows even when address and port are unchanged, so the carrier reconnects.
  channel.generation = channel_.generation + 1;
  channel_ = channel;
  return rpc::kErrNone;
}

std::int32_t Vxi11Device::destroy_interrupt_channel() {
  std::lock_guard<std::mutex> lock(mutex_);
  // A second destroy reports no channel, yet the generation still grows.
  std::int32_t error = channel_.port ? rpc::kErrNone : rpc::kErrNoChannel;
  channel_.port = 0;
  ++channel_.generation;
  return error;
}

// Only counts; link_devices_ entries stay.
void Vxi11Device::destroy_link() { ++destroyed_links_; }

void Vxi11Device::connection_closed() {
  if (!stop_) device_.control("DISCONNECT");
}

void Vxi11Device::drop_connections() {
  std::lock_guard<std::mutex> lock(mutex_);
  drop_requested_ = true;
  changed_.notify_all();
}

void Vxi11Device::stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stop_ = true;
  changed_.notify_all();
}

void Vxi11Device::send_unsolicited(const std::string& bytes) {
  // Consistent with queue_responses, empty bytes are never queued.
  if (bytes.empty()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // Ready at once, but behind whatever is already queued.
  output_.push_back(Message{std::chrono::steady_clock::now(), bytes, false});
  changed_.notify_all();
}

void Vxi11Device::service_request() {
  InterruptChannel channel;
  std::string handle;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!srq_enabled_ || channel_.port == 0) return;
    channel = channel_;
    handle = srq_handle_;
  }
  // Called outside mutex_, so the carrier's network I/O does not hold up reads and writes.
  if (raise_) raise_(channel, handle);
}

}  // namespace varnel::sim
