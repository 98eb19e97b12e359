/*
 * Reverses the bytes of a number when the machine's byte order differs from the one asked for, and
 * otherwise returns it unchanged, so the same call converts in both directions.
 */
#pragma once
// Byte-order conversions of integers and floating-point values.
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Tessel {

struct Converter {
  template <class T>
  static T swapByteOrder(T value) {
    static_assert(std::is_arithmetic_v<T>);
    unsigned char b[sizeof(T)];
    std::memcpy(b, &value, sizeof(T));
    // Swaps from both ends inwards: 0x01020304 becomes 0x04030201. One-byte types make no pass.
    for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(b[i], b[sizeof(T) - 1 - i]);
    T out;
    std::memcpy(&out, b, sizeof(T));
    return out;
  }
  template <class T>
  static T GetBigEndian(T value) {
    return std::endian::native == std::endian::little ? swapByteOrder(value) : value;
  }
  template <class T>
  static T GetLittleEndian(T value) {
    return std::endian::native == std::endian::big ? swapByteOrder(value) : value;
  }
};

}  // namespace Tessel
