/*
 * Tests the string helpers: StrMid taking a slice of "abcdef" for starts and counts in and out of
 * range, StrLength cutting at the first NUL, and FormatString cutting at a NUL it produced, with
 * no length limit.
 */
#include "foundation/strings.h"

#include <gtest/gtest.h>

TEST(StrMid, CasesOnAbcdef) {
  struct Case {
    int start, count;
    const char* expected;
  } cases[] = {{2, 3, "cde"}, {2, 10, "cdef"}, {2, -1, "cdef"}, {6, 2, ""},   {7, 1, ""},
               {0, 0, ""},    {-2, 2, ""},     {-2, 3, "a"},    {-3, 2, "abcdef"}};
  for (const Case& c : cases) {
    // out starts as "junk", so each case also shows that StrMid replaces it, even with an empty
    // slice.
    std::string text = "abcdef", out = "junk";
    StrMid(text, out, c.start, c.count);
    EXPECT_EQ(out, c.expected) << c.start << "," << c.count;
  }
}

TEST(StrLength, CutsAtFirstNul) {
  std::string text("ab\0cd", 5);
  EXPECT_EQ(StrLength(text), 2);
  EXPECT_EQ(text, "ab");
}

TEST(FormatString, EndsAtANulTheFormatProduced) {
  std::string out = "old";
  // %c with 0 writes a NUL, so "cd5" after it is dropped.
  FormatString(out, "ab%ccd%d", 0, 5);
  EXPECT_EQ(out, "ab");
  EXPECT_EQ(FormatText("%c%s", 0, "x"), "");
}

TEST(FormatString, HasNoLengthLimit) {
  std::string big(20000, 'x');
  std::string out;
  FormatString(out, "<%s|%d>", big.c_str(), 7);
  // "<", 20000 bytes, "|7>": 20004 in all.
  EXPECT_EQ(out.size(), big.size() + 4);
  EXPECT_EQ(out.substr(out.size() - 3), "|7>");
}
