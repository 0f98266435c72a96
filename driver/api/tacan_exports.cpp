// The TACAN exports that add to the template: the two readers that turn the direction word
// into a number, and the simulated percent reply taken from the transponder's top values.
#include <cstring>

#include "driver/api/export_parts.h"
#include "driver/brask/commands.h"

namespace quorvin {

namespace {

// The word is kept in a 10-byte text: a longer one is not kept whole and counts as unknown.
constexpr std::size_t kDirectionSize = 10;

// "IN" 0, "OUT" 1; any other word (the empty text of a call that failed before its reply
// included) leaves `direction` and replaces the status by the code of its parameter.
long direction_of(long status, const char* word, short* direction, int parameter) {
  const std::size_t n = strnlen(word, kDirectionSize);
  short value = -1;
  if (n < kDirectionSize) {
    if (std::strcmp(word, "IN") == 0) value = 0;
    if (std::strcmp(word, "OUT") == 0) value = 1;
  }
  if (value < 0) return invalid_parameter(parameter);
  if (direction) *direction = value;
  return status;
}

}  // namespace

long tacan_sim_of_instrument(brask::ViSession vi, double* bearing, double* rate, long* velocity, long* accel,
                             short* direction, double* range) {
  char word[brask::kValueSize] = "";
  const long status = brask::Brask_read_Tacan_Status(vi, bearing, rate, velocity, accel, word, range);
  return direction_of(status, word, direction, 6);
}

long tacan_velocity_of_instrument(brask::ViSession vi, long* velocity, short* direction) {
  char word[brask::kValueSize] = "";
  const long status = brask::Brask_read_Tacan_Velocity(vi, velocity, word);
  return direction_of(status, word, direction, 3);
}

long percent_reply_of_simulation(double* top, double* btm) {
  sim_put(top, sim_values.reply_top[kReplyTopAtcrbs]);
  sim_put(btm, sim_values.reply_top[kReplyTopModeS]);
  return 0;
}

}  // namespace quorvin
