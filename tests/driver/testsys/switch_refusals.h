// The statuses the switch drivers refuse a call with: a card, relay or port number out of
// range, and a call that the driver's state does not allow.
#pragma once

#include "platform/io/codes.h"

namespace quorvin {

inline constexpr varnel::io::Status kBadNumber = varnel::io::make_status(0xBFFC0001);
inline constexpr varnel::io::Status kBadState = varnel::io::make_status(0xBFFC0002);

}  // namespace quorvin
