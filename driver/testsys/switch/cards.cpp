// The three card drivers are one engine; each family is a variant row.
#include "driver/testsys/switch/cards.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver/testsys/operator.h"
#include "driver/testsys/pause.h"
#include "driver/testsys/switch/controller7936.h"
#include "driver/testsys/switch/popup_text.h"
#include "platform/io/rs232.h"
#include "platform/io/session.h"

namespace quorvin {

namespace testsys {
namespace {

namespace io = varnel::io;
namespace rs = varnel::io::rs232;

// Selects what the numbers in CardVariant cannot express: the 7517 packs two bits per relay, and
// the 7821 speaks a text protocol with echoes instead of three-byte frames.
enum class Family { k7294, k7517, k7821 };

// One family's fixed numbers, read by the single CardDriver engine. A driver keeps a reference to
// its row, so the row must outlive it, which the namespace-scope constants below do.
// bytes_per_card times 8 is the number of image bits that Status reports.
struct CardVariant {
  Family family;
  const char* title;           // of the invalid-relay popups
  int first_card;              // card number of index 0
  int cards;
  int bytes_per_card;
  int relays_per_card;
  int highest_com;             // COM ports the family may name
  int indent;                  // blanks before each further line of a popup's range list
  bool last_line_end;          // whether that list ends with a line end
  std::vector<const char*> states;  // "OPEN (0)" ...
  const char* revision;
  bool pause_after_char;       // 5 ms after each controller character
};

// 7294: cards 508 to 515, 64 relays a card at one bit each, so eight bytes a card. Relay 509.17 is
// card index 1, byte 2, bit 0.
const CardVariant k7294{Family::k7294, "SPDT Relay Error", 508, 8, 8, 64, 4, 22, true,
                        {"OPEN (0)", "CLOSE (1)"}, "Sw7294.lib, Rev 1.1", true};
// 7517: 32 relays at two bits each also fill eight bytes; its states are 0, 2 and 3, never 1.
const CardVariant k7517{Family::k7517, "Tri-State Relay Error", 500, 8, 8, 32, 4, 22, true,
                        {"HI_Z (0)", "LO (2)", "HI (3)"}, "Sw7517.lib, Rev 1.1", false};
// 7821: cards 502 to 506 with four bytes each; it alone of the three accepts COM 5 to 9.
const CardVariant k7821{Family::k7821, "SPST Relay Error", 502, 5, 4, 32, 9, 14, false,
                        {"OPEN (0)", "CLOSE (1)"}, "Sw7821.lib, Rev 1.0", false};

// One family's driver state: the port chosen at init (-1 until an init succeeds, 0 for the
// controller), the last status, and an image of every byte last sent to each card. State edits the
// image one relay at a time, and Status reads it back.
class CardDriver {
 public:
  explicit CardDriver(const CardVariant& v) : v_(v) {}

  // Checks the flags and the session pointer before touching the port, then proves the port by
  // opening it once. A serial port is closed again at once, so switching calls must run between
  // Config and Done. The session handed back is the COM number, or 1 for the controller.
  Status init(const char* resource, unsigned short id_query, unsigned short reset_flag, long* session) {
    if (not_boolean(id_query)) return param_error(2);
    if (not_boolean(reset_flag)) return param_error(3);
    if (!session) return param_error(4);
    status_ = 0;
    port_ = parse_port(resource);
    *session = port_;
    // For a refused resource the session out already holds -1 here.
    if (port_ < 0) return param_error(1);
    if (port_ == 0) {
      status_ = controller_.init();
      if (status_ < 0) return status_;
      *session = 1;
    } else {
      status_ = rs::open_com_config(port_, "", 9600, 1, 8, 1, 512, -1);
      rs::close_com(port_);
      if (status_ < 0) return status_;
    }
    // With both flags set, the reset's status replaces the id-query status.
    if (id_query) status_ = kIdQueryNotSupported;
    if (reset_flag) status_ = reset();
    return status_;
  }

  // Opens the serial port for the State and Reset writes that follow; through the controller it
  // sends the serial setup instead.
  Status config() {
    if (port_ < 0) return param_error(1);
    if (port_ == 0) return status_ = controller_.rs232_setup(1, 0);
    return status_ = rs::open_com_config(port_, "", 9600, 1, 8, 1, 512, -1);
  }

  // Closes only a serial port; the controller's sessions stay open until close.
  Status done() {
    if (port_ < 0) return param_error(1);
    if (port_ > 0) rs::close_com(port_);
    return 0;
  }

  // The state is checked before the relay number, so when both are wrong only the state popup
  // shows and argument 2's error is returned. The port is checked after both, so bad values are
  // reported even before init.
  Status state(double relay, short state) {
    status_ = 0;
    int card = 0, index = 0;
    const bool number_ok = decode(relay, &card, &index);
    const bool state_ok = valid_state(state);
    if (!state_ok) {
      show_message(v_.title, "Invalid Relay State.\nState:  " + std::to_string(state) + state_text());
      return status_ = param_error(2);
    }
    if (!number_ok) {
      char head[64];
      std::snprintf(head, sizeof head, "Invalid Relay Number.\nRelay:  %.2f", relay);
      show_message(v_.title, head + number_text());
      return status_ = param_error(1);
    }
    if (port_ < 0) return status_ = param_error(1);
    // The 7517 holds four relays per byte, the others eight: 7517 index 5 is in byte 1, 7294 index
    // 16 in byte 2.
    const int byte = v_.family == Family::k7517 ? index / 4 : index / 8;
    std::uint32_t& cell = image_[card][byte];
    const std::uint32_t before = cell;
    change(cell, index, state);
    // The whole low byte goes out, so the neighbouring relays are re-sent at their imaged states.
    status_ = send(card, byte, static_cast<unsigned char>(cell & 0xFF));
    // What the card did not confirm it may not have: a later write of this byte must not
    // close a relay the caller was told is open.
    if (status_ != 0) cell = before;
    return status_;
  }

  // Sends the family's clear command, then empties the image even when the send failed. The 7821
  // opens and closes the port around its exchange and ignores Config's status; the other families
  // send a single 0x00.
  Status reset() {
    if (port_ < 0) return param_error(1);
    if (v_.family == Family::k7821) {
      if (port_ == 0) controller_.reset();
      config();
      status_ = exchange("RST\r\n", 6, "RST*", true);
      done();
    } else if (port_ == 0) {
      status_ = controller_.send_char(0x00, true, v_.pause_after_char);
    } else {
      status_ = config();
      if (status_ >= 0) {
        const int n = rs::com_write_byte(port_, 0x00);
        status_ = n == 1 ? 0 : rs::last_error();
      }
      done();
    }
    std::memset(image_, 0, sizeof image_);
    return status_;
  }

  // Takes a card index from 0, not a card number. Entry 0 is 0, and entry n is bit (n-1)%8 of
  // image byte (n-1)/8, so each 7517 relay fills two entries. For example, 7294 relay 509.17 is
  // states[17] of Status(1).
  Status status(short card, short* states) {
    if (card < 0 || card >= v_.cards) return param_error(1);
    if (!states) return param_error(2);
    states[0] = 0;
    for (int n = 1; n <= v_.bytes_per_card * 8; ++n)
      states[n] = static_cast<short>((image_[card][(n - 1) / 8] >> ((n - 1) % 8)) & 1);
    return 0;
  }

  // card_texts gets true only for the 7821 family.
  Status error_message(long session, Status code, char* message) {
    if (!message) return param_error(3);
    return io::describe_driver_status(static_cast<Session>(session), code,
                                      card_texts(v_.family == Family::k7821), message, kMessage);
  }

  Status revision(char* driver_revision, char* instrument_revision) const {
    return copy_revisions(v_.revision, driver_revision, instrument_revision);
  }

  Status close() {
    if (port_ < 0) return param_error(1);
    if (port_ == 0) return status_ = controller_.close();
    // Done already released the port between switching calls.
    const int closed = rs::close_com(port_);
    return status_ = closed == rs::kRs232PortNotOpen ? 0 : closed;
  }

  // Through the controller this resets and sets up first. Over serial it opens the port and
  // succeeds only when every byte of text was written, and it leaves the port open.
  Status write_instr(long session, const char* text) {
    if (session == 0) return io::kErrorInvObject;
    if (!text) return param_error(2);
    if (port_ < 0) return param_error(1);
    const int length = static_cast<int>(std::strlen(text));
    if (port_ == 0) {
      controller_.reset();
      config();
      return status_ = controller_.send_string(text, length, true);
    }
    if ((status_ = config()) < 0) return status_;
    const int n = rs::com_write(port_, text, length);
    return status_ = n == length ? 0 : rs::last_error();
  }

  // A silent port gives status 0 and a count of 0; only a negative read result is returned as an
  // error. Through the controller, count must also be at most 1792.
  Status read_instr(long session, short count, char* buffer, long* count_read) {
    if (session == 0) return io::kErrorInvObject;
    if (count < 1 || !buffer) return param_error(2);
    if (!count_read) return param_error(4);
    if (port_ < 0) return param_error(1);
    Status got;
    if (port_ == 0) {
      got = controller_.read_chars(buffer, count, true);
    } else {
      rs::set_com_time(port_, 0.010);
      got = rs::com_read(port_, buffer, count);
    }
    *count_read = got > 0 ? got : 0;
    return status_ = got > 0 ? 0 : got;
  }

  // With port_ at -1, every call that checks the port returns argument 1's error until the next
  // successful init.
  void reset_to_load() {
    port_ = -1;
    status_ = 0;
    std::memset(image_, 0, sizeof image_);
  }

 private:
  // The digit after the first "::", when it names a port of the family.
  int parse_port(const char* resource) const {
    // Only one character is read, so "::12" names port 1. A digit above highest_com, or a
    // non-digit such as the '-' of "-99", gives -1.
    if (!resource) return -1;
    const char* at = std::strstr(resource, "::");
    if (!at || at[2] < '0' || at[2] > '9') return -1;
    const int port = at[2] - '0';
    return port <= v_.highest_com ? port : -1;
  }

  bool valid_state(short state) const {
    if (v_.family == Family::k7517) return state == 0 || state == 2 || state == 3;
    return state == 0 || state == 1;
  }

  // Card index and relay index (from 0) of a relay number, e.g. 508.01 -> 0, 0.
  bool decode(double relay, int* card, int* index) const {
    // Bounding the value first keeps lround's result and the int casts within range.
    if (!(relay >= 0.0 && relay < 100000.0)) return false;  // NaN, 1e300 ...
    // The 7821 rounds the whole relay number to the nearest card; the others truncate. Either way,
    // a fraction past the card's last relay gives an index outside the card and is refused. For
    // example, 502.60 on a 7821 rounds to card 1 with index -41.
    if (v_.family == Family::k7821) {
      *card = static_cast<int>(std::lround(relay - v_.first_card));
      *index = static_cast<int>(std::lround(100.0 * (relay - (*card + v_.first_card)) - 1.0));
    } else {
      // lround absorbs the binary error of the fraction: 509.17 - 509 is just under 0.17, and 100
      // times that, less 1, rounds to 16.
      const double whole = std::trunc(relay);
      *card = static_cast<int>(std::lround(whole - v_.first_card));
      *index = static_cast<int>(std::lround(100.0 * (relay - whole) - 1.0));
    }
    return *card >= 0 && *card < v_.cards && *index >= 0 && *index < v_.relays_per_card;
  }

  // A 7517 relay uses bits p and p+1, with p = 2*(index%4). HI sets both, LO sets p+1 and clears
  // p, and HI_Z clears p+1 only. Index 5 going to LO from 0 gives cell 0x08.
  void change(std::uint32_t& cell, int index, short state) const {
    if (v_.family == Family::k7517) {
      const int p = 2 * (index % 4);
      if (state == 3) cell |= (3u << p);
      if (state == 2) cell = (cell & ~(1u << p)) | (2u << p);
      if (state == 0) cell &= ~(2u << p);  // the level bit keeps its value
      return;
    }
    const std::uint32_t bit = 1u << (index % 8);
    cell = state ? (cell | bit) : (cell & ~bit);
  }

  // The 7821 gets "WRT=", then the card and byte as one hex digit each, the value as two hex
  // digits, and CRLF. Its echo is the first eight characters with ':' for '='; card 2, byte 3,
  // value 0x5A sends "WRT=235A\r\n" and expects "WRT:235A". The others get 0xF0, the value, then
  // 0x80|byte<<4|card (0xA1 for byte 2 of card 1).
  Status send(int card, int byte, unsigned char value) {
    if (v_.family == Family::k7821) {
      char command[16];
      std::snprintf(command, sizeof command, "WRT=%1X%1X%02X\r\n", card & 0xF, byte & 0xF, value);
      std::string echo(command, 8);
      echo[3] = ':';
      return exchange(command, 8, echo.c_str(), false);
    }
    const unsigned char frame[3] = {0xF0, value, static_cast<unsigned char>(0x80 | (byte << 4) | card)};
    if (port_ == 0) {
      // Only the first character selects the controller.
      Status s = controller_.send_char(frame[0], true, v_.pause_after_char);
      if (s >= 0) s = controller_.send_char(frame[1], false, v_.pause_after_char);
      if (s >= 0) s = controller_.send_char(frame[2], false, v_.pause_after_char);
      return s;
    }
    const int n = rs::com_write(port_, frame, 3);
    // A short write still fails with kRs232WriteFailed when last_error is not negative.
    return n == 3 ? 0 : (rs::last_error() < 0 ? rs::last_error() : rs::kRs232WriteFailed);
  }

  // A 7821 command and its echo, tried twice. 0 once the echo came back; otherwise the
  // last attempt's error, the byte count of a short reply, or a time-out for silence.
  Status exchange(const char* command, int min_reply, const char* echo, bool short_timeout) {
    const int length = static_cast<int>(std::strlen(command));
    Status result = kInterpretReply;
    // A failed serial write skips the read and goes on to the next attempt.
    for (int attempt = 0; attempt < 2; ++attempt) {
      // Zero-filled with one spare byte, so the 12 characters read stay terminated for strncmp.
      char reply[13] = {};
      Status got;
      if (port_ == 0) {
        char drain[12];
        // Whatever the controller still holds; never more than it can hold.
        for (int drained = 0, n; drained < 1792 && (n = controller_.read_chars(drain, 12, true)) > 0;)
          drained += n;
        // The drain's first read_chars already selected the controller, so the send and the read
        // skip the select.
        controller_.send_string(command, length, false);
        pause_ms(100);
        got = controller_.read_chars(reply, 12, false);
      } else {
        rs::flush_in_queue(port_);
        if (rs::com_write(port_, command, length) != length) {
          result = rs::last_error() < 0 ? rs::last_error() : rs::kRs232WriteFailed;
          continue;
        }
        pause_ms(100);
        if (short_timeout) rs::set_com_time(port_, 0.010);
        got = rs::com_read(port_, reply, 12);
      }
      // Only a reply of at least min_reply characters is compared, and only over the echo's
      // length, so any characters after the echo are ignored.
      if (got < 0) {
        result = got;
      } else if (got == 0) {
        result = io::kErrorTimeout;
      } else if (got < min_reply) {
        result = got;
      } else if (std::strncmp(reply, echo, std::strlen(echo)) == 0) {
        return 0;
      } else {
        result = kInterpretReply;
      }
    }
    return result;
  }

  // One "card.01 - card.NN" item per card, such as "508.01 - 508.64" for the first 7294 card.
  std::string number_text() const {
    std::vector<std::string> items;
    for (int c = 0; c < v_.cards; ++c) {
      char item[32];
      const int card = v_.first_card + c;
      std::snprintf(item, sizeof item, "%d.01 - %d.%02d", card, card, v_.relays_per_card);
      items.emplace_back(item);
    }
    return range_list(items, v_.indent, v_.last_line_end);
  }

  std::string state_text() const {
    return range_list(std::vector<std::string>(v_.states.begin(), v_.states.end()), v_.indent, v_.last_line_end);
  }

  const CardVariant& v_;
  int port_ = -1;
  Status status_ = 0;
  // Each driver owns its own controller, so the families open separate sessions.
  Controller7936 controller_;
  // Eight cards by eight bytes covers the largest family; the 7821 uses five by four.
  std::uint32_t image_[8][8] = {};
};

// One engine per family for the program's lifetime; the exported functions below reach them by
// name.
CardDriver g_7294{k7294};
CardDriver g_7517{k7517};
CardDriver g_7821{k7821};

}  // namespace

// Sets the port back to -1 and zeroes the image for all three drivers; the controllers' sessions
// are not closed.
void cards_reset_to_load() {
  g_7294.reset_to_load();
  g_7517.reset_to_load();
  g_7821.reset_to_load();
}

}  // namespace testsys

// Defines a family's exported functions as forwards to engine D, together with the shared set from
// QUORVIN_SWITCH_DRIVER_DEF.
#define QUORVIN_CARD_DRIVER_DEF(P, D)                                                                   \
  Status P##init(const char* resource, unsigned short id_query, unsigned short reset, long* session) { \
    return testsys::D.init(resource, id_query, reset, session);                                        \
  }                                                                                                     \
  Status P##Config() { return testsys::D.config(); }                                                    \
  Status P##Done() { return testsys::D.done(); }                                                        \
  Status P##State(double relay, short state) { return testsys::D.state(relay, state); }                 \
  Status P##reset() { return testsys::D.reset(); }                                                      \
  QUORVIN_SWITCH_DRIVER_DEF(P, D)

QUORVIN_CARD_DRIVER_DEF(Sw7294_, g_7294)
QUORVIN_CARD_DRIVER_DEF(Sw7517_, g_7517)
QUORVIN_CARD_DRIVER_DEF(Sw7821_, g_7821)
#undef QUORVIN_CARD_DRIVER_DEF

Status Sw7821_writeInstrData(long session, const char* text) { return testsys::g_7821.write_instr(session, text); }
Status Sw7821_readInstrData(long session, short count, char* buffer, long* count_read) {
  return testsys::g_7821.read_instr(session, count, buffer, count_read);
}

}  // namespace quorvin
