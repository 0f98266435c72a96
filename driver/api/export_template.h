// The one shape of the slot exports: abort test, mode hand-over, slot test, simulated
// answer, connected test, forwarding to the test-set driver. Each export is a row of
// brask_exports.def naming its variant, its driver function and its simulated answer.
#pragma once

#include <cstring>
#include <type_traits>

#include "driver/api/slots.h"
#include "driver/brask/core.h"
#include "driver/testsys/abort_flag.h"
#include "platform/sys/clock.h"

namespace quorvin {

struct Variant {
  bool abort_test = true;       // step 1
  bool mode_dependent = false;  // step 2: the slot's mode becomes current_mode
  bool connected_test = true;   // step 5
  bool stub = false;            // -1000 before anything else
  bool abort_stub = false;      // the abort test, then -1000
  bool abort_noop = false;      // the abort test, then 0
  double trailing_wait = 0;     // seconds waited on every path but the abort test
};

inline constexpr Variant kIndependent{};
inline constexpr Variant kDependent{.mode_dependent = true};
inline constexpr Variant kIndependentAnyConnection{.connected_test = false};
inline constexpr Variant kDependentAnyConnection{.mode_dependent = true, .connected_test = false};
inline constexpr Variant kSessionExport{.abort_test = false};
inline constexpr Variant kStub{.stub = true};
inline constexpr Variant kAbortTestedStub{.abort_stub = true};
inline constexpr Variant kAbortTestedNoop{.abort_noop = true};

// A setter's simulated answer: nothing stored, 0 returned.
inline constexpr std::nullptr_t kSetter = nullptr;

namespace detail {

template <class Forward, class Sim, class... A>
long template_steps(const Variant& v, Forward& forward, Sim& sim, short number, A... a) {
  QuorvinSlot* s = slot(number);
  if (v.mode_dependent && s) brask::current_mode = s->mode;
  if (!s) return kBadSlot;
  if (s->simulated()) {
    if constexpr (std::is_null_pointer_v<Sim>)
      return 0;
    else
      return sim(a...);
  }
  if (v.connected_test && !s->passes_connected_test()) return 0;
  if (s->brask()) return forward(s->session, a...);
  return 0;
}

}  // namespace detail

template <class Forward, class Sim, class... A>
long run_export(const Variant& v, Forward forward, Sim sim, short number, A... a) {
  if (v.stub) return kFunctionNotAvailable;
  if (v.abort_test && test_exec_abort_flag) return kAbortFlagSet;
  if (v.abort_stub) return kFunctionNotAvailable;
  if (v.abort_noop) return 0;
  const long status = detail::template_steps(v, forward, sim, number, a...);
  if (v.trailing_wait > 0) varnel::sys::delay_seconds(v.trailing_wait);
  return status;
}

// Forwards an export whose `short inst` after the slot is accepted and not passed on.
template <auto Function>
struct DropInst {
  template <class... A>
  long operator()(brask::ViSession vi, short /*inst*/, A... a) const {
    return Function(vi, a...);
  }
};

// Simulated answers -----------------------------------------------------------------

template <class T>
void sim_put(T* out, const T& value) {
  if (out) *out = value;
}
inline void sim_put(char* out, const char* text) {
  if (out) std::strcpy(out, text);  // simulated texts are short constants
}

namespace detail {
template <class T>
void sim_zero(T* out) {
  if (!out) return;
  if constexpr (std::is_same_v<T, char>)
    out[0] = '\0';
  else
    *out = T{};
}
}  // namespace detail

// Writes zero (empty texts) into every output it is given.
struct SimZero {
  template <class... P>
  long operator()(P*... outputs) const {
    (detail::sim_zero(outputs), ...);
    return 0;
  }
};
inline constexpr SimZero kSimZero{};

// Writes zero into the first N outputs and leaves the others as they are.
template <int N>
struct SimZeroLeading {
  template <class... P>
  long operator()(P*... outputs) const {
    int position = 0;
    ((position++ < N ? detail::sim_zero(outputs) : void()), ...);
    return 0;
  }
};

// The simulated answer of an export whose `short inst` after the slot is not passed on.
template <auto Sim>
struct SimDropInst {
  template <class... A>
  long operator()(short /*inst*/, A... a) const {
    return Sim(a...);
  }
};

// Leaves every output as it is and returns 0 (a reader whose simulated answer is none).
struct SimNothing {
  template <class... P>
  long operator()(P...) const {
    return 0;
  }
};
inline constexpr SimNothing kSimNothing{};

}  // namespace quorvin
