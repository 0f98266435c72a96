/*
 * Registers the callbacks of the position settings, generator settings, static tests and dynamic
 * tests with the panel files, in that order.
 */
#include "app/instruments/instrument_callbacks.h"

#include "app/instruments/dynamic/dynamic_test.h"
#include "app/instruments/settings/generator_settings.h"
#include "app/instruments/settings/position_settings.h"
#include "app/instruments/static/static_sequence.h"

namespace varnel {

void register_instrument_callbacks() {
  register_position_settings_callbacks();
  register_generator_settings_callbacks();
  register_static_callbacks();
  register_dynamic_callbacks();
}

}  // namespace varnel
