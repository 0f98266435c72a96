// A decoded record filled as a capture leaves it: its text and value, marked present.
#pragma once

#include <cstdint>

#include "app/capture/param_store.h"

namespace varnel::testing {

inline void put(DecodedParam& p, const char* text, int32_t value = 0) {
  set_param_text(p, text);
  p.value = value;
  p.present = 1;
}

}  // namespace varnel::testing
