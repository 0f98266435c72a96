// The session handle the driver passes around: that of the instrument I/O layer.
#pragma once

#include "platform/io/codes.h"

namespace brask {

using ViSession = varnel::io::Session;

}  // namespace brask
