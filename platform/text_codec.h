#pragma once
// Conversion between the program's cp932 text and the host's UTF-8.
#include <string>
#include <string_view>

namespace platform {

// Whether text is ASCII alone: the same bytes in cp932 and in UTF-8.
bool IsAscii(std::string_view text);

// cp932 bytes to UTF-8. Bytes that do not form a cp932 character become U+FFFD.
std::string Cp932ToUtf8(std::string_view text);

// UTF-8 to cp932 bytes, for text shown. Characters without a cp932 form become '?' (a tag
// character is dropped).
std::string Utf8ToCp932(std::string_view text);

// UTF-8 to cp932 bytes when cp932 holds every character of text: the bytes read back as the
// very text. False (out untouched) when a character has no cp932 form, or one cp932 maps one
// way only (U+2014 is written as the bytes of U+2015, U+301C as those of U+FF5E), or the text
// is not UTF-8.
bool Utf8ToCp932Exact(std::string_view text, std::string& out);

// The cp932 bytes of text as a tool that writes cp932 gives them, where a character cp932 maps
// one way only takes the bytes of its look-alike (U+301C and U+FF5E both 0x81 0x60);
// false (out untouched) when a character has no cp932 form (a tag character, U+E0000 to
// U+E007F, too, which the converter drops without a word) or the text is not UTF-8 (an overlong
// form, a surrogate).
bool Utf8ToCp932Form(std::string_view text, std::string& out);

}  // namespace platform
