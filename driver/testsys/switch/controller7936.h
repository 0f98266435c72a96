// The 7936 controller: a GPIB device at primary address 3 that passes bytes on to a card
// system (configuration session ::15, data ::5, control ::0). Each card driver owns one.
#pragma once

#include <cstddef>

#include "driver/testsys/driver_codes.h"

namespace quorvin::testsys {

class Controller7936 {
 public:
  Status init();
  Status rs232_setup(short value, short flag);
  // pause_after: the 5 ms the 7294 family waits after each character.
  Status send_char(unsigned char c, bool select, bool pause_after);
  Status send_string(const char* text, int length, bool select);
  // Up to count (1..1792) characters; the number stored, or an error.
  Status read_chars(char* buffer, int count, bool select);
  Status reset();
  Status close();

 private:
  Status select();
  Status write(Session s, const unsigned char* bytes, std::size_t count);
  Session rm_ = 0;
  Session config_ = 0;
  Session data_ = 0;
  Session control_ = 0;
};

}  // namespace quorvin::testsys
