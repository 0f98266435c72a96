// Makes every callback of the instrument pages known to the panel files.
#pragma once

namespace varnel {

void register_instrument_callbacks();

}  // namespace varnel
