#include "banner/colour_scheme.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "host/host_state.h"
#include "test_env.h"

namespace qdl {
namespace {

using testing::WriteFile;

class ColourSchemeTest : public testing::HostTest {
 protected:
  void SetUp() override {
    HostSettings host;
    host.SystemPath = dir_ + "/";
    InstallHost(host);
  }
  std::string Slots(const ColourScheme& s) {
    std::string out;
    for (int i = 0; i < kColourFileSlots; ++i) {
      out += std::string(*FileSlot(const_cast<ColourScheme&>(s), i)) + "|";
    }
    return out;
  }
  const std::string file_ = dir_ + "/QDLBANR.CTL";
};

std::string Code(const char* digits) { return std::string("\x0B" "b") + digits; }

TEST_F(ColourSchemeTest, DefaultsWithoutTheFile) {
  const ColourScheme s = LoadColourScheme();
  EXPECT_EQ(Slots(s), Code("0b") + "|" + Code("0d") + "|" + Code("4f") + "|" + Code("0f") + "|" +
                          Code("0c") + "|" + Code("0e") + "|" + Code("0a") + "|" + Code("0e") +
                          "|" + Code("09") + "|" + Code("0c") + "|");
  EXPECT_EQ(std::string(s.CreditColour), Code("0f"));
}

TEST_F(ColourSchemeTest, LinesOfTheFile) {
  struct Case {
    std::string file;
    std::string slots;
  };
  const Case cases[] = {
      // Three lines: the other slots are empty, not the defaults.
      {Code("01") + "\r\n" + Code("02") + "\n" + Code("03") + "\r\n",
       Code("01") + "|" + Code("02") + "|" + Code("03") + "||||||||"},
      // Only the first four bytes; an empty line; two bytes and CR LF.
      {Code("0b") + "more text\r\n\r\nab\r\n", Code("0b") + "||ab||||||||"},
      // 0x1A as the second byte of line 4 ends the readable text.
      {"1\n2\n3\n4\x1A" "5\n6\n", "1|2|3|4|||||||"},
      // A last line without its end still counts.
      {"1\n2", "1|2|||||||||"},
      // Lines after the tenth are not read.
      {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n", "1|2|3|4|5|6|7|8|9|10|"},
      {"", "||||||||||"},
  };
  for (const Case& c : cases) {
    WriteFile(file_, c.file);
    EXPECT_EQ(Slots(LoadColourScheme()), c.slots) << c.file;
  }
}

TEST_F(ColourSchemeTest, FooterAndCreditFixes) {
  WriteFile(file_, "1\n2\n3\n4\n5\n6\n" + Code("00") + "\n8\n9\n10\n" + Code("01"));
  ColourScheme s = LoadColourScheme();
  EXPECT_EQ(std::string(s.FooterColour), Code("07"));
  EXPECT_EQ(std::string(s.CreditColour), Code("0f"));  // no line reaches it
  // Only the exact four bytes are fixed.
  WriteFile(file_, "1\n2\n3\n4\n5\n6\n\x0B" "B00\n");
  EXPECT_EQ(std::string(LoadColourScheme().FooterColour), "\x0B" "B00");
  WriteFile(file_, "1\n2\n3\n4\n5\n6\n\n");
  EXPECT_EQ(std::string(LoadColourScheme().FooterColour), "");
}

TEST_F(ColourSchemeTest, AFileThatCannotBeOpenedLeavesTheDefaults) {
  std::filesystem::create_directory(file_);
  EXPECT_EQ(Slots(LoadColourScheme()), Slots(DefaultColourScheme()));
  EXPECT_EQ(Output(), "");
}

}  // namespace
}  // namespace qdl
