#include "platform/text_codec.h"

#include <gtest/gtest.h>

using platform::Cp932ToUtf8;
using platform::Utf8ToCp932;

TEST(TextCodec, ConvertsBothWays) {
  // "エラー" in cp932 and in UTF-8, spelled in bytes so the test does not depend on the
  // compiler's character sets.
  const std::string cp932 = "\x83\x47\x83\x89\x81\x5B";
  const std::string utf8 = "\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC";
  EXPECT_EQ(Cp932ToUtf8(cp932), utf8);
  EXPECT_EQ(Utf8ToCp932(utf8), cp932);
  EXPECT_EQ(Cp932ToUtf8("plain ascii"), "plain ascii");
}

TEST(TextCodec, TrailByteBackslashIsPartOfTheCharacter) {
  // U+30BD is 0x83 0x5C in cp932: the second byte is a backslash.
  EXPECT_EQ(Cp932ToUtf8("\x83\x5C"), "\xE3\x82\xBD");
  EXPECT_EQ(Utf8ToCp932("\xE3\x82\xBD"), "\x83\x5C");
}

TEST(TextCodec, BrokenInputIsMarkedNotDropped) {
  // A lone lead byte at the end of the text.
  EXPECT_EQ(Cp932ToUtf8("ab\x83"), "ab\xEF\xBF\xBD");
}

// A conversion is exact only where its bytes read back as the very text: cp932 writes U+2014 as
// the bytes of U+2015, U+301C as those of U+FF5E, and so on, and a name so written would name
// another file. The tool's form of the text is kept apart: it is what a game's own names are.
TEST(TextCodec, AConversionIsExactOnlyWhereItReadsBackAsTheSameText) {
  struct sCase {
    const char* utf8;
    const char* form;  // cp932; nullptr where cp932 has none
    bool exact;
  } cases[] = {
      {"a\xE2\x80\x94" "b", "a\x81\x5C" "b", false},  // em dash, read back as U+2015
      {"a\xE2\x80\x95" "b", "a\x81\x5C" "b", true},   // U+2015 itself
      {"\xE3\x80\x9C", "\x81\x60", false},            // wave dash, read back as U+FF5E
      {"\xEF\xBD\x9E", "\x81\x60", true},             // U+FF5E
      {"\xC2\xA3", "\x81\x92", false},                // pound sign
      {"\xC2\xA2", "\x81\x91", false},                // cent sign
      {"\xC2\xAC", "\x81\xCA", false},                // not sign
      {"\xE2\x88\x92", "\x81\x7C", false},            // minus sign
      {"\xE2\x80\x96", "\x81\x61", false},            // double vertical line
      {"\xE3\x82\xBD", "\x83\x5C", true},             // U+30BD
      {"plain", "plain", true},
      {"\xF0\x9F\x98\x80", nullptr, false},           // no cp932 form
      {"\xC3\xA9", nullptr, false},
      {"a\xFF", nullptr, false},                      // no UTF-8
      {"\xC1\x81", nullptr, false},                   // "A" overlong, in two bytes
      {"\xE0\x81\x81", nullptr, false},               // in three
      {"\xF0\x80\x81\x81", nullptr, false},           // in four
      {"\xED\xA0\x80", nullptr, false},               // a surrogate
      // U+80CC and a tag character, which cp932 drops without a word
      {"\xE8\x83\x8C\xF3\xA0\x80\x81.bmp", nullptr, false},
      {"\xE8\x83\x8C\xF3\xA0\x81\xBF.bmp", nullptr, false},
      {"\xF3\xA0\x80\xA0", nullptr, false},
  };
  for (const sCase& c : cases) {
    std::string form = "untouched", exact = "untouched";
    EXPECT_EQ(platform::Utf8ToCp932Form(c.utf8, form), c.form != nullptr) << c.utf8;
    EXPECT_EQ(form, c.form ? c.form : "untouched") << c.utf8;
    EXPECT_EQ(platform::Utf8ToCp932Exact(c.utf8, exact), c.exact) << c.utf8;
    EXPECT_EQ(exact, c.exact ? c.form : "untouched") << c.utf8;
  }
}
