// The range checks of the test-system drivers' template: one template, and a family of
// named wrappers per driver prefix.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

namespace quorvin::testsys {

// True when value lies below lo or above hi, compared in T's own width and signedness;
// a real value that compares with nothing (NaN) is out of range too.
template <class T>
constexpr bool out_of_range(T value, T lo, T hi) {
  if constexpr (std::is_floating_point_v<T>) {
    return !(value >= lo && value <= hi);
  } else {
    return value < lo || value > hi;
  }
}

// out_of_range in the width N of the checked type for a value passed wider: a value that
// does not fit N is out of range whatever the bounds, since cutting it to N would judge
// another number than the one the caller goes on to use.
template <class N, class W>
constexpr bool out_of_range_in(W value, W lo, W hi) {
  if (!std::in_range<N>(value)) return true;
  return out_of_range<N>(static_cast<N>(value), static_cast<N>(lo), static_cast<N>(hi));
}

// True when value is neither 0 nor 1.
template <class T>
constexpr bool not_boolean(T value) {
  return value != 0 && value != 1;
}

}  // namespace quorvin::testsys

// The family <P>invalidVi...Range for one driver prefix P (e.g. hp34401a_).
#define QUORVIN_RANGE_CHECKS(P)                                                                 \
  inline int P##invalidViBooleanRange(unsigned short v) {                                      \
    return ::quorvin::testsys::not_boolean(v);                                                  \
  }                                                                                             \
  inline int P##invalidViInt16Range(short v, short lo, short hi) {                             \
    return ::quorvin::testsys::out_of_range<short>(v, lo, hi);                                  \
  }                                                                                             \
  inline int P##invalidViInt32Range(long v, long lo, long hi) {                                \
    return ::quorvin::testsys::out_of_range_in<std::int32_t>(v, lo, hi);                        \
  }                                                                                             \
  inline int P##invalidViUInt8Range(unsigned char v, unsigned char lo, unsigned char hi) {     \
    return ::quorvin::testsys::out_of_range<unsigned char>(v, lo, hi);                          \
  }                                                                                             \
  inline int P##invalidViUInt16Range(unsigned short v, unsigned short lo, unsigned short hi) { \
    return ::quorvin::testsys::out_of_range<unsigned short>(v, lo, hi);                         \
  }                                                                                             \
  inline int P##invalidViUInt32Range(unsigned long v, unsigned long lo, unsigned long hi) {    \
    return ::quorvin::testsys::out_of_range_in<std::uint32_t>(v, lo, hi);                       \
  }                                                                                             \
  inline int P##invalidViReal32Range(float v, float lo, float hi) {                            \
    return ::quorvin::testsys::out_of_range<float>(v, lo, hi);                                  \
  }                                                                                             \
  inline int P##invalidViReal64Range(double v, double lo, double hi) {                         \
    return ::quorvin::testsys::out_of_range<double>(v, lo, hi);                                 \
  }
