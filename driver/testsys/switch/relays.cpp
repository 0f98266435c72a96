// The three relay units are one engine; each unit is a variant row.
#include "driver/testsys/switch/relays.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver/testsys/operator.h"
#include "driver/testsys/pause.h"
#include "driver/testsys/switch/popup_text.h"
#include "platform/io/session.h"

namespace quorvin {

namespace testsys {
namespace {

namespace io = varnel::io;

enum class UnitKind { kPiu, kEru, kAiu };
enum class BoardKind { kNone, k8043, k8079 };

constexpr int kMaxBoards = 26;

struct UnitVariant {
  UnitKind kind;
  const char* title;
  const char* revision;
  std::vector<int> boards;  // board numbers, ascending
};

const UnitVariant kPiu{UnitKind::kPiu, "PIU Relay Error", "Piu_Relay, Rev 1.4", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
const UnitVariant kEru{UnitKind::kEru, "PIU Relay Error", "Eru_Relay, Rev 1.4", {0, 1, 2, 3, 4, 5, 11}};
const UnitVariant kAiu{UnitKind::kAiu, "AIU Relay Error", "AiuRelay, Rev 1.1",
                       {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 24, 25}};

class RelayUnit {
 public:
  // Holds only a reference to a variant, so each unit's board list and texts are the constants
  // above; they are defined earlier in this file and exist before the units that use them.
  explicit RelayUnit(const UnitVariant& v) : v_(v) {}

  // Checks arguments first, in this order: id_query is error 2, reset_flag 3, resource 1, session
  // 4. It then drops any sessions from an earlier init and opens the resource manager, the control
  // session and one session per board. Any failure closes everything again and leaves *session at
  // 0.
  Status init(const char* resource, unsigned short id_query, unsigned short reset_flag, long* session,
              short control_mode) {
    if (not_boolean(id_query)) return param_error(2);
    if (not_boolean(reset_flag)) return param_error(3);
    if (!resource) return param_error(1);
    if (!session) return param_error(4);
    *session = 0;
    release();
    Status s = io::open_default_rm(&rm_);
    if (s < 0) return s;
    s = io::open(rm_, resource, io::kNoLock, 0, &control_);
    if (s < 0) return abandon(s);
    *session = static_cast<long>(control_);
    const std::string text = resource;
    // Keeps the resource up to and including its last ':'. For "GPIB0::5" board 3 opens
    // "GPIB0::3". With no ':' the stem is empty, because npos + 1 wraps to 0.
    const std::string stem = text.substr(0, text.rfind(':') + 1);
    for (int board : v_.boards) {
      s = io::open(rm_, stem + std::to_string(board), io::kNoLock, 0, &boards_[board]);
      if (s < 0) {
        *session = 0;
        return abandon(s);
      }
    }
    mode_ = control_mode;
    status_ = 0;
    // The unsupported id query is only a warning: a successful reset replaces it with the reset's
    // own status.
    if (id_query) status_ = kIdQueryNotSupported;
    if (reset_flag) {
      const Status r = reset();
      if (r < 0) {
        *session = 0;
        return abandon(r);
      }
      status_ = r;
    }
    return status_;
  }

  // A bad state is reported before a bad relay number, although the number is decoded first.
  Status state(double relay, unsigned short state) {
    int board = -1, index = 0;
    const int number_error = decode(relay, &board, &index);
    if (not_boolean(state)) {
      show_message(v_.title, "Invalid Relay State.\nState:  " + std::to_string(state) +
                                 range_list({"OPEN (0)", "CLOSE (1)"}, 22, true));
      return status_ = param_error(2);
    }
    if (number_error) {
      show_message(v_.title, number_text(relay, board, number_error));
      return status_ = param_error(1);
    }
    // Covers a unit that was never initialized or a board whose session was dropped.
    if (control_ == 0 || boards_[board] == 0) return status_ = io::kErrorInvObject;
    std::uint16_t& image = images_[board][bank_of(board, index)];
    // current_ starts from the bank's recorded image, so only the one relay's bit changes.
    current_ = image;
    status_ = board_relay(board, index, state);
    // A board that did not take the word keeps its old image: a later write must not
    // close a relay the caller was told is open.
    if (status_ >= 0) image = current_;
    return status_;
  }

  // Resets boards in list order and stops at the first failure, so later boards keep their old
  // images. It returns the last board's status, which may be a positive warning.
  Status reset() {
    if (control_ == 0) return io::kErrorInvObject;
    Status s = 0;
    for (int board : v_.boards) {
      s = board_reset(board);
      if (s < 0) return status_ = s;
      images_[board][0] = images_[board][1] = 0;
      pause_ms(1);
    }
    current_ = 0;
    return status_ = s;
  }

  // Reads only the recorded images, never the hardware. For ERU, bank A bits 0–9 are relays 1–10,
  // bank B bits 0–9 are relays 11–20, and bit 10 of A and B are relays 21 and 22. For AIU, bits
  // 0–10 of A and B are relays 1–11 and 12–22.
  Status status(short board, short* states) {
    if (board < 0 || board >= kMaxBoards || kind_of(board) == BoardKind::kNone) return param_error(1);
    if (!states) return param_error(2);
    const std::uint16_t a = images_[board][0], b = images_[board][1];
    auto bit = [](std::uint16_t image, int n) { return static_cast<short>((image >> n) & 1); };
    if (kind_of(board) == BoardKind::k8043) {
      states[0] = static_cast<short>(a);
      for (int n = 1; n <= 12; ++n) states[n] = bit(a, n - 1);
    } else if (v_.kind == UnitKind::kEru) {
      states[0] = 0;
      for (int n = 1; n <= 10; ++n) {
        states[n] = bit(a, n - 1);
        states[n + 10] = bit(b, n - 1);
      }
      states[21] = bit(a, 10);
      states[22] = bit(b, 10);
    } else {
      states[0] = 0;
      for (int n = 1; n <= 11; ++n) {
        states[n] = bit(a, n - 1);
        states[n + 11] = bit(b, n - 1);
      }
    }
    return 0;
  }

  Status error_message(long session, Status code, char* message) const {
    if (!message) return param_error(3);
    return io::describe_driver_status(static_cast<Session>(session), code, card_texts(false), message, kMessage);
  }

  Status revision(char* driver_revision, char* instrument_revision) const {
    return copy_revisions(v_.revision, driver_revision, instrument_revision);
  }

  // A failing board close returns at once and leaves the control session and manager open; that
  // board's handle is still zeroed.
  Status close() {
    if (control_ == 0) return io::kErrorInvObject;
    for (int board : v_.boards) {
      if (boards_[board] == 0) continue;
      const Status s = io::close(boards_[board]);
      boards_[board] = 0;
      if (s < 0) return s;
    }
    const Status s = io::close(control_);
    control_ = 0;
    // The manager goes too: nothing else would ever close it.
    io::close(rm_);
    rm_ = 0;
    return s;
  }

  // Returns the unit to its freshly loaded state: no sessions, all images zero.
  void reset_to_load() {
    release();
    std::memset(images_, 0, sizeof images_);
    current_ = 0;
    mode_ = 0;
    status_ = 0;
  }

 private:
  // For AIU, boards 4, 10–12 and 24 are 8043 boards; 0–3, 5, 6, 8, 9 and 25 are 8079 boards.
  BoardKind kind_of(int board) const {
    bool known = false;
    for (int b : v_.boards) known = known || b == board;
    if (!known) return BoardKind::kNone;
    if (v_.kind == UnitKind::kPiu) return BoardKind::k8043;
    if (v_.kind == UnitKind::kEru) return BoardKind::k8079;
    return (board == 4 || board >= 10) && board != 25 ? BoardKind::k8043 : BoardKind::k8079;
  }
  int relays_on(int board) const { return kind_of(board) == BoardKind::k8043 ? 12 : 22; }

  // 0, or 1 for a bad board, 2 for a bad relay on a good board.
  int decode(double relay, int* board, int* index) const {
    if (!(relay >= 0.0 && relay < 1000.0)) return 1;  // NaN, 1e300 ...
    const double whole = std::trunc(relay);
    *board = static_cast<int>(whole) - (v_.kind == UnitKind::kEru ? 100 : 0);
    *index = static_cast<int>(std::lround(100.0 * relay - 100.0 * whole));
    // ERU numbers boards from 100, so 5.01 gives board -95 and fails here. A PIU number of 13.01
    // fails as an unknown board.
    if (*board < 0 || *board >= kMaxBoards || kind_of(*board) == BoardKind::kNone) return 1;
    // Decoding 3.07 gives index lround(307 - 300) = 7. The rounding absorbs 100 × 3.07 landing
    // just under 307. A number like 3.5 gives index 50, which is error 2.
    return *index >= 1 && *index <= relays_on(*board) ? 0 : 2;
  }

  // Bank of an 8079 relay: 0 (A) or 1 (B); an 8043 board has one image.
  int bank_of(int board, int index) const {
    // ERU bank B holds relays 11–20 and 22, while relay 21 stays in bank A. AIU splits at relay
    // 12.
    if (kind_of(board) == BoardKind::k8043) return 0;
    if (v_.kind == UnitKind::kEru) return (index >= 11 && index <= 20) || index == 22 ? 1 : 0;
    return index >= 12 ? 1 : 0;
  }

  unsigned char control_byte(int board) const {
    // AIU ignores the control mode: its boards 24 and 25 always get 0x61 and the rest 0x60. The
    // other units choose by mode_.
    if (v_.kind == UnitKind::kAiu) return board == 24 || board == 25 ? 0x61 : 0x60;
    return mode_ ? 0x61 : 0x60;
  }

  Status write_word(Session s, unsigned char first, unsigned char second) {
    const unsigned char word[2] = {first, second};
    return io::write(s, word, 2, nullptr);
  }

  // Sends the control word to the unit, then the board's image. For 8079 boards, bit 11 (0x800)
  // set selects bank A and cleared selects bank B. Example: ERU relay 21 closed from 0 gives bit
  // 10, so 0xC00 is written as {0x0C, 0x00}. AIU relay 14 gives bank B bit 2, written as {0x00,
  // 0x04}.
  Status board_relay(int board, int index, unsigned short state) {
    Status s = write_word(control_, 0x00, control_byte(board));
    if (s < 0) return s;
    pause_ms(1);
    int bit = index - 1;
    if (kind_of(board) == BoardKind::k8079) {
      const bool bank_a = bank_of(board, index) == 0;
      current_ = static_cast<std::uint16_t>(bank_a ? (current_ | 0x800) : (current_ & ~0x800));
      if (v_.kind == UnitKind::kEru)
        bit = index >= 21 ? 10 : (bank_a ? index - 1 : index - 11);
      else
        bit = bank_a ? index - 1 : index - 12;
    }
    const auto mask = static_cast<std::uint16_t>(1u << bit);
    current_ = static_cast<std::uint16_t>(state ? (current_ | mask) : (current_ & ~mask));
    // Only the low nibble of the high byte is sent, keeping the 12 bits the boards take.
    s = write_word(boards_[board], static_cast<unsigned char>((current_ >> 8) & 0x0F),
                   static_cast<unsigned char>(current_ & 0xFF));
    pause_ms(1);
    return s;
  }

  Status board_reset(int board) {
    Status s = write_word(control_, 0x00, control_byte(board));
    if (s < 0) return s;
    current_ = 0;
    pause_ms(1);
    // A zero word has bit 11 clear, so on an 8079 it opens bank B; the next word opens bank A.
    s = write_word(boards_[board], 0x00, 0x00);
    if (s < 0 || kind_of(board) != BoardKind::k8079) return s;
    pause_ms(1);
    return write_word(boards_[board], 0x08, 0x00);  // bank A, all open
  }

  // PIU and ERU show the same list of every board's range for either error. AIU tells a bad board
  // from a bad relay.
  std::string number_text(double relay, int board, int error) const {
    char head[96];
    std::vector<std::string> items;
    if (v_.kind == UnitKind::kAiu) {
      if (error == 1) {
        std::snprintf(head, sizeof head, "Invalid Board Number.\nRelay:  %.2f", relay);
        return std::string(head) + "\n\nValid Range:  0 - 6\n" + std::string(23, ' ') + "8 -  12\n" +
               std::string(22, ' ') + "24 -  25";
      }
      std::snprintf(head, sizeof head, "Invalid Relay Number.\nRelay:  %.2f\n\nValid Range:  1 - %d", relay,
                    relays_on(board));
      return head;
    }
    std::snprintf(head, sizeof head, "Invalid Relay Number.\nRelay:  %.2f", relay);
    const int offset = v_.kind == UnitKind::kEru ? 100 : 0;
    const int last = v_.kind == UnitKind::kEru ? 22 : 12;
    for (int b : v_.boards) {
      char item[32];
      // ERU items read like "103.01 - 103.22".
      std::snprintf(item, sizeof item, "%d.01 - %d.%02d", b + offset, b + offset, last);
      items.emplace_back(item);
    }
    return head + range_list(items, 22, true);
  }

  Status abandon(Status s) {
    release();
    return s;
  }
  void release() {
    if (rm_) io::close(rm_);  // and every session opened through it
    // Zeroed handles make later calls see an unopened unit.
    rm_ = control_ = 0;
    std::memset(boards_, 0, sizeof boards_);
  }

  const UnitVariant& v_;
  Session rm_ = 0;
  Session control_ = 0;
  Session boards_[kMaxBoards] = {};
  // The last image each board accepted, per bank; an 8043 uses only bank 0. The 8079 bank-A image
  // also carries the 0x800 bank bit.
  std::uint16_t images_[kMaxBoards][2] = {};
  // The word being built for the current write; state() copies it back into the image only on
  // success.
  std::uint16_t current_ = 0;
  short mode_ = 0;
  // The result of the last init, state or reset, returned again by init.
  Status status_ = 0;
};

RelayUnit g_piu{kPiu};
RelayUnit g_eru{kEru};
RelayUnit g_aiu{kAiu};

}  // namespace

// Puts all three units back to their load state.
void relays_reset_to_load() {
  g_piu.reset_to_load();
  g_eru.reset_to_load();
  g_aiu.reset_to_load();
}

}  // namespace testsys

// The reset entry ignores its session argument and resets through the unit's own control session.
#define QUORVIN_UNIT_DRIVER_DEF(P, D)                                                             \
  Status P##State(double relay, unsigned short state) { return testsys::D.state(relay, state); } \
  Status P##reset(long) { return testsys::D.reset(); }                                            \
  QUORVIN_SWITCH_DRIVER_DEF(P, D)

QUORVIN_UNIT_DRIVER_DEF(PiuRelay_, g_piu)
QUORVIN_UNIT_DRIVER_DEF(EruRelay_, g_eru)
QUORVIN_UNIT_DRIVER_DEF(AiuRelay_, g_aiu)
#undef QUORVIN_UNIT_DRIVER_DEF

Status PiuRelay_init(const char* resource, unsigned short id_query, unsigned short reset, long* session,
                     short control_mode) {
  return testsys::g_piu.init(resource, id_query, reset, session, control_mode);
}
Status EruRelay_init(const char* resource, unsigned short id_query, unsigned short reset, long* session,
                     short control_mode) {
  return testsys::g_eru.init(resource, id_query, reset, session, control_mode);
}
Status AiuRelay_init(const char* resource, unsigned short id_query, unsigned short reset, long* session) {
  // AIU passes mode 0, which control_byte never reads for this unit.
  return testsys::g_aiu.init(resource, id_query, reset, session, 0);
}

}  // namespace quorvin
