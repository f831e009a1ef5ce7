#pragma once
// The values that find the arithmetic a field's extremes carry out of range: both ends of the
// field's width, the one after the lowest, -1, 0 and 1, as the bits a file holds.
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

// For a field of 1, 2 or 4 bytes: its bits in the low bytes.
inline std::array<std::uint32_t, 6> RangeEnds(int bytes) {
  const std::uint32_t top = std::uint32_t{1} << (8 * bytes - 1);
  return {top, top + 1, top + (top - 1), 0, 1, top - 1};
}

// Writes the low bytes of value over a field of that width (the files are little-endian).
inline void PutLowBytes(void* field, int bytes, std::uint32_t value) {
  std::memcpy(field, &value, static_cast<std::size_t>(bytes));
}

// For a double: not a number, both infinities, and values far and just past what a 32-bit
// integer holds.
inline std::array<double, 7> RangeEndDoubles() {
  const double inf = std::numeric_limits<double>::infinity();
  return {std::numeric_limits<double>::quiet_NaN(), inf, -inf, 1e300, -1e300, 3e9, -3e9};
}
