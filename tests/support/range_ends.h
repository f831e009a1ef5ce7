#pragma once
// The values that find the arithmetic a field's extremes carry out of range: both ends of the
// field's width, the one after the lowest, -1, 0 and 1, as the bits a file holds; and values
// inside the range that the next step carries out of it, once an earlier step has wrapped
// them or grown them.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

// For a field of 1, 2 or 4 bytes: its bits in the low bytes.
inline std::array<std::uint32_t, 6> RangeEnds(int bytes) {
  const std::uint32_t top = std::uint32_t{1} << (8 * bytes - 1);
  return {top, top + 1, top + (top - 1), 0, 1, top - 1};
}

// Values of a 32-bit field one step short of leaving the range: doubled or added to another
// of their size (2^30 and beyond), times 32, a cell in pixels (2^26), times 8 (2^28), times
// 256 (2^23), or moved by a screen's width or height (within 320 of the ends). Each lies one
// past the power, so that the negative ones leave the range too.
inline std::array<std::int32_t, 8> RangeSteps() {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  return {(1 << 30) + 1, -(1 << 30) - 1, (1 << 26) + 1, -(1 << 26) - 1,
          (1 << 28) + 1, (1 << 23) + 1,  kMax - 319,    kMin + 319};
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

// A value of a file's record in memory: where it lies, its width, and what a report calls it.
struct sFileField {
  void* p = nullptr;
  int size = 0;  // bytes: 1, 2 or 4 for an integer, 8 for a double
  std::string name;
};

// One value a case puts into a field: its bytes and how a report names it.
struct sFieldValue {
  std::uint8_t bytes[8] = {};
  std::string text;
};

// The values a field of that size takes: the ends of its range (and -1, 0, 1), what no 32-bit
// integer holds for a double, then for a 32-bit field or a double the steps short of the range.
inline std::vector<sFieldValue> FieldValuesOf(int size) {
  std::vector<sFieldValue> values;
  const auto addDouble = [&values](double value) {
    sFieldValue& v = values.emplace_back();
    std::memcpy(v.bytes, &value, 8);
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    v.text = text;
  };
  if (size == 8) {
    for (double value : RangeEndDoubles()) addDouble(value);
    for (std::int32_t step : RangeSteps()) addDouble(step);
    return values;
  }
  for (std::uint32_t bits : RangeEnds(size)) {
    sFieldValue& v = values.emplace_back();
    PutLowBytes(v.bytes, size, bits);
    const std::uint32_t sign = std::uint32_t{1} << (8 * size - 1);
    const std::int64_t value =
        size == 4 ? static_cast<std::int32_t>(bits)
                  : static_cast<std::int64_t>(bits ^ sign) - static_cast<std::int64_t>(sign);
    v.text = std::to_string(value);
  }
  if (size == 4) {
    for (std::int32_t step : RangeSteps()) {
      sFieldValue& v = values.emplace_back();
      PutLowBytes(v.bytes, size, static_cast<std::uint32_t>(step));
      v.text = std::to_string(step);
    }
  }
  return values;
}

// Where FieldValuesOf(size) holds the k-th end of the range (step false) or the k-th step
// short of it (step true); FieldValuesOf(size).size() where a field of that size has none.
inline std::size_t FieldValueIndex(int size, bool step, std::size_t k) {
  const std::size_t ends = size == 8 ? RangeEndDoubles().size() : RangeEnds(size).size();
  const std::size_t steps = size == 8 || size == 4 ? RangeSteps().size() : 0;
  if (!step) return k < ends ? k : ends + steps;
  return k < steps ? ends + k : ends + steps;
}

// The most ends of a range a field has (a double's), and the most steps short of it.
inline std::size_t MostRangeEnds() { return RangeEndDoubles().size(); }
inline std::size_t MostRangeSteps() { return RangeSteps().size(); }
