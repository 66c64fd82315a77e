/*
 * Pins down the length-counted strings and the text helpers by exact results, mostly at their
 * edges: full strings, all-blank text, zero widths and the limits of 32-bit numbers. Inputs with
 * many variants sit in tables that one loop runs through, and S turns text results into
 * std::string for the comparison. The tests share no state, so their order does not matter.
 */
#include "text/text.h"

#include <gtest/gtest.h>

#include <string>

namespace qdl {
namespace {

// Takes a view, so a ShortString of any maximum converts on the way in and is copied by length,
// not up to a NUL.
std::string S(std::string_view v) { return std::string(v); }

TEST(ShortStringTest, AssignmentKeepsFirstBytesAndJoinKeeps255) {
  ShortString<5> s("abcdefgh");
  EXPECT_EQ(S(s), "abcde");
  s = ShortString<3>("xy");
  EXPECT_EQ(s.Length(), 2);
  // Two of the five bytes are used, so 123 fits and the 4 is dropped.
  s += "1234";
  EXPECT_EQ(S(s), "xy123");

  const Text a(std::string(200, 'a'));
  // 200 and 100 bytes make 300, so the last 45 of the b's are lost.
  const Text joined = a + std::string(100, 'b');
  EXPECT_EQ(joined.Length(), 255);
  EXPECT_EQ(joined[254], 'b');
  EXPECT_EQ(joined[199], 'a');

  // Any byte is text, NUL included, and there is no terminator.
  const Text bytes(std::string_view("a\0\xFE", 3));
  EXPECT_EQ(bytes.Length(), 3);
  EXPECT_EQ(bytes[1], 0);
  // Byte access is unsigned, so this compares as 254 and not as a negative char.
  EXPECT_EQ(bytes[2], 0xFE);
}

TEST(ShortStringTest, StoredFieldWithLengthByteOverMaximum) {
  // The length byte claims 50 but the string holds 12, so twelve of the thirteen bytes after it
  // are taken and the v is left out.
  const std::uint8_t field[] = {50, 'N', 'A', 'M', 'E', '.', 'Z', 'I', 'P', 'x', 'y', 'z', 'w', 'v'};
  ShortString<12> name;
  name.AssignStored(field);
  EXPECT_EQ(S(name), "NAME.ZIPxyzw");
}

TEST(TextTest, CaseAndTrimming) {
  EXPECT_EQ(S(UpperCase("c:\\qdl\\files.qdl")), "C:\\QDL\\FILES.QDL");
  // 0x84 is a letter in code page 437 and { is the byte after z; both must stay as they are.
  EXPECT_EQ(S(UpperCase("\x84z{")), "\x84Z{");
  EXPECT_EQ(S(RTrim("  a b  ")), "  a b");
  EXPECT_EQ(S(LTrim("  a b  ")), "a b  ");
  EXPECT_EQ(S(RTrim("a\t")), "a\t");  // only 0x20 is a blank
  EXPECT_EQ(S(LTrim("     ")), "");
}

TEST(TextTest, AddBackslash) {
  EXPECT_EQ(S(AddBackslash("C:\\QDL")), "C:\\QDL\\");
  // The blanks have to go first, or the backslash before them would be missed and a second one
  // added.
  EXPECT_EQ(S(AddBackslash("C:\\QDL\\  ")), "C:\\QDL\\");
  EXPECT_EQ(S(AddBackslash("")), "");
  EXPECT_EQ(S(AddBackslash("   ")), "");
  const std::string full(255, 'p');
  EXPECT_EQ(S(AddBackslash(full)), full);
}

TEST(TextTest, CenterAndPad) {
  struct Case {
    std::string text;
    int width;
    std::string centred;
  };
  // Hello in 11 leaves 6, so 3 blanks go in front; in 10 it leaves 5, so 2. Blank text trims to
  // nothing and still gets 10 / 2 = 5.
  const Case cases[] = {
      {"  Hello  ", 11, "   Hello"},
      {"  Hello  ", 10, "  Hello"},
      {"abcdefghijkl", 10, "abcdefghijkl"},
      {"    ", 10, "     "},
      {"", 10, "     "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(S(CenterText(c.text, static_cast<std::uint8_t>(c.width))), c.centred) << c.text;
  }
  EXPECT_EQ(S(PadRight(CenterText("abcdefghijkl", 10), 10)), "abcdefghij");
  EXPECT_EQ(S(PadRight(CenterText("ab", 7), 7)), "  ab   ");  // odd blank goes right
  EXPECT_EQ(S(PadRight("abc", 5)), "abc  ");
  EXPECT_EQ(S(PadRight("abcdef", 4)), "abcd");
  EXPECT_EQ(S(PadRight("abc", 0)), "");
  EXPECT_EQ(S(PadRight(" a ", 4)), " a  ");
  EXPECT_EQ(S(Replicate('\xCD', 3)), "\xCD\xCD\xCD");
  EXPECT_EQ(S(Replicate('x', 0)), "");
}

TEST(TextTest, Numbers) {
  EXPECT_EQ(S(ZeroPad(7, 5)), "00007");
  EXPECT_EQ(S(ZeroPad(123456, 5)), "123456");
  EXPECT_EQ(S(ZeroPad(0, 2)), "00");
  EXPECT_EQ(S(ZeroPad(-5, 4)), "00-5");
  // Width 20 is held to 12: eleven zeros and the 5.
  EXPECT_EQ(S(ZeroPad(5, 20)), "000000000005");
  // Written as a subtraction because 2147483648 itself does not fit a 32-bit int.
  EXPECT_EQ(S(ZeroPad(-2147483647 - 1, 5)), "-2147483648");
  EXPECT_EQ(S(TwoDigits(7)), "07");
  EXPECT_EQ(S(TwoDigits(123)), "12");
  EXPECT_EQ(S(IntToStr(0)), "0");
  EXPECT_EQ(S(IntToStr(-42)), "-42");
  EXPECT_EQ(S(IntToStr(-2147483647 - 1)), "-2147483648");
  EXPECT_EQ(S(IntToStr(2147483647)), "2147483647");
}

TEST(TextTest, ParseNumber) {
  struct Case {
    std::string text;
    std::int32_t value;
    std::int32_t code;
  };
  // Three blanks fail at 4, one past the end, as no digit follows. 99999999999 has eleven digits
  // but fails at the tenth, where the value first passes the limit.
  const Case cases[] = {
      {"12", 12, 0},
      {"  12", 12, 0},
      {"+7", 7, 0},
      {"-3", -3, 0},
      {"$1F", 31, 0},
      {"$1f", 31, 0},
      {"-$10", -16, 0},
      {"$FFFFFFFF", -1, 0},
      {"12a", 0, 3},
      {"12 ", 0, 3},
      {"7 ", 0, 2},
      {" 7", 7, 0},
      {"", 0, 1},
      {"   ", 0, 4},
      {"-", 0, 2},
      {"$", 0, 2},
      {"-$", 0, 3},
      {"$G", 0, 2},
      {"abc", 0, 1},
      {"$100000000", 0, 10},  // more than 32 bits
      {"2147483647", 2147483647, 0},
      {"-2147483648", -2147483647 - 1, 0},
      {"2147483648", 0, 10},  // outside the 32-bit signed range
      {"99999999999", 0, 10},
  };
  for (const Case& c : cases) {
    const ParsedNumber n = ParseNumber(c.text);
    EXPECT_EQ(n.Value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(n.Code, c.code) << '"' << c.text << '"';
  }
}

TEST(TextTest, BitSet) {
  EXPECT_TRUE(BitSet(2, 0x04));
  // 0xFB has bit 2 clear and the other seven low bits set.
  EXPECT_FALSE(BitSet(2, 0xFB));
  EXPECT_TRUE(BitSet(0, 1));
  EXPECT_TRUE(BitSet(15, 0x8000));
  EXPECT_FALSE(BitSet(16, 0xFFFF));
}

TEST(TextTest, ReplaceAll) {
  struct Case {
    std::string pattern, replacement, target;
    int maximum;
    std::string result;
  };
  // AA in AAA takes the first two bytes and leaves one A, hence BA. The replacement x*Ny contains
  // the pattern and must come out unexpanded. In the last row QHD*N.LOG is built whole, then cut
  // to 5.
  const Case cases[] = {
      {"*N", "3", "C:\\LOG\\NODE*N.LOG", 255, "C:\\LOG\\NODE3.LOG"},
      {"*N", "3", "C:\\log\\node*n.log", 255, "C:\\log\\node3.log"},
      {"*n", "12", "A*NB*nC", 255, "A12B12C"},
      {"AA", "B", "AAA", 255, "BA"},
      {"*N", "x*Ny", "*N-*N", 255, "x*Ny-x*Ny"},
      {"", "z", "abc", 255, "abc"},
      {"Q", "z", "abc", 255, "abc"},
      {"*T", "QHD", "*T*N.LOG", 5, "QHD*N"},
  };
  for (const Case& c : cases) {
    Text target(c.target);
    ReplaceAll(c.pattern, c.replacement, target, static_cast<std::uint8_t>(c.maximum));
    EXPECT_EQ(S(target), c.result) << c.pattern << " in " << c.target;
  }
  // Every join keeps at most 255 bytes.
  Text long_target(std::string(100, 'x') + "*N" + std::string(100, 'y'));
  // The 100 x's leave room for 155 of the 200 r's, so no y survives.
  ReplaceAll("*N", std::string(200, 'r'), long_target, 255);
  EXPECT_EQ(long_target.Length(), 255);
  EXPECT_EQ(long_target[254], 'r');
}

}  // namespace
}  // namespace qdl
