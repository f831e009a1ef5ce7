#pragma once
// A host path as the program shows it to a user: its UTF-8 characters as they are, each byte
// that is no part of one (a lead byte without its continuation bytes, a stray continuation
// byte, a byte no UTF-8 character starts with) as U+FFFD.
#include <cstddef>
#include <string>

inline std::string ShownHostPath(const std::string& host) {
  std::string shown;
  for (std::size_t i = 0; i < host.size();) {
    const auto lead = static_cast<unsigned char>(host[i]);
    std::size_t length = 0;
    if (lead < 0x80) length = 1;
    else if (lead >= 0xC0 && lead < 0xE0) length = 2;
    else if (lead >= 0xE0 && lead < 0xF0) length = 3;
    else if (lead >= 0xF0 && lead < 0xF8) length = 4;
    bool whole = length > 0 && i + length <= host.size();
    for (std::size_t k = 1; whole && k < length; ++k)
      whole = (static_cast<unsigned char>(host[i + k]) & 0xC0) == 0x80;
    if (whole) {
      shown.append(host, i, length);
      i += length;
    } else {
      shown += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return shown;
}
