#include "platform/text_codec.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace platform {
namespace {

// iconv descriptors keep state, so each direction is guarded by its own lock.
struct Converter {
  iconv_t cd;
  std::mutex lock;
  Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Converter() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
};

// Converts text; a byte that starts no convertible character becomes replacement, and exact
// (when given) is cleared.
std::string Convert(Converter& conv, std::string_view text, const char* replacement,
                    size_t replacementLen, bool* exact = nullptr) {
  std::string out;
  if (text.empty()) return out;
  if (conv.cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
  std::lock_guard<std::mutex> guard(conv.lock);
  iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
  out.reserve(text.size() * 2);
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char buffer[1024];
  while (inLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof(buffer);
    size_t r = iconv(conv.cd, &in, &inLeft, &dst, &dstLeft);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: drop one byte and mark it.
      out.append(replacement, replacementLen);
      if (exact) *exact = false;
      ++in;
      --inLeft;
      iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  char* dst = buffer;
  size_t dstLeft = sizeof(buffer);
  iconv(conv.cd, nullptr, nullptr, &dst, &dstLeft);
  out.append(buffer, static_cast<size_t>(dst - buffer));
  return out;
}

// The characters of UTF-8 text the converter took: the bytes that start one.
size_t Utf8Characters(std::string_view text) {
  size_t count = 0;
  for (const unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

// The characters of cp932 text the converter wrote: a lead byte and its trail byte are one.
size_t Cp932Characters(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++count) {
    const auto lead = static_cast<unsigned char>(text[i]);
    i += (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1;
  }
  return count;
}

Converter& ToCp932() {
  static Converter conv("CP932", "UTF-8");
  return conv;
}

}  // namespace

bool IsAscii(std::string_view text) {
  for (const unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

std::string Cp932ToUtf8(std::string_view text) {
  if (IsAscii(text)) return std::string(text);
  static Converter conv("UTF-8", "CP932");
  return Convert(conv, text, "\xEF\xBF\xBD", 3);
}

std::string Utf8ToCp932(std::string_view text) {
  if (IsAscii(text)) return std::string(text);
  return Convert(ToCp932(), text, "?", 1);
}

bool Utf8ToCp932Form(std::string_view text, std::string& out) {
  if (IsAscii(text)) {
    out.assign(text);
    return true;
  }
  Converter& conv = ToCp932();
  if (conv.cd == reinterpret_cast<iconv_t>(-1)) return false;
  bool converted = true;
  std::string form = Convert(conv, text, "?", 1, &converted);
  // The converter drops the tag characters without an error: each character of a form gives
  // one of cp932, or the text has none.
  if (!converted || Cp932Characters(form) != Utf8Characters(text)) return false;
  out.swap(form);
  return true;
}

bool Utf8ToCp932Exact(std::string_view text, std::string& out) {
  std::string form;
  if (!Utf8ToCp932Form(text, form) || Cp932ToUtf8(form) != text) return false;
  out.swap(form);
  return true;
}

}  // namespace platform
