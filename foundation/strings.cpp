/*
 * Formats printf text into a std::string through a 512-byte stack buffer, and only when the
 * reported length does not fit does it format again into a heap buffer of exactly that size; the
 * substring helpers treat an embedded NUL as the end of the text.
 */
#include "foundation/strings.h"

#include <cstdio>
#include <cstring>
#include <vector>

void FormatStringV(std::string& out, const char* format, va_list args) {
  char small[512];
  va_list copy;
  // The first pass consumes the copy, which leaves args unused for the second pass at the exact
  // size.
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof(small), format, copy);
  va_end(copy);
  if (n < 0) {
    out.clear();
    return;
  }
  // The text ends at its first NUL, also one that the format itself produced ("%c" of 0).
  if (static_cast<size_t>(n) < sizeof(small)) {
    out.assign(small, strnlen(small, static_cast<size_t>(n)));
    return;
  }
  std::vector<char> big(static_cast<size_t>(n) + 1);
  std::vsnprintf(big.data(), big.size(), format, args);
  out.assign(big.data(), strnlen(big.data(), static_cast<size_t>(n)));
}

void FormatString(std::string& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatStringV(out, format, args);
  va_end(args);
}

std::string FormatText(const char* format, ...) {
  std::string out;
  va_list args;
  va_start(args, format);
  FormatStringV(out, format, args);
  va_end(args);
  return out;
}

int StrLength(std::string& text) {
  size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return static_cast<int>(text.size());
}

void StrMid(std::string& text, std::string& out, int start, int count) {
  if (start < 0) {
    count += start;
    start = 0;
  } else {
    int length = StrLength(text);
    if (start > length) {
      out.clear();
      return;
    }
  }
  if (count == 0) {
    out.clear();
    return;
  }
  int length = StrLength(text);
  // For "abcdef", start 2 with count 10 gives count 4 and "cdef"; start -2 with count 3 becomes
  // start 0 with count 1, giving "a".
  if (count < 0 || static_cast<long long>(start) + count > length) count = length - start;
  out = text.substr(static_cast<size_t>(start), static_cast<size_t>(count));
}
