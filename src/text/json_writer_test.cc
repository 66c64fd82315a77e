// The JSON writer: strings escaped as RFC 8259 asks (and never invalid
// UTF-8), the outer levels a member a line, the deeper ones on one line.
#include "text/json_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace qdl {
namespace {

TEST(JsonWriter, StringsAreEscapedAndAlwaysUtf8) {
  struct Case {
    std::string text;
    std::string json;
  };
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"a \"quote\" and a \\", "\"a \\\"quote\\\" and a \\\\\""},
      {"CR\rLF\nTAB\tESC\x1b" "DEL\x7F", "\"CR\\rLF\\nTAB\\tESC\\u001bDEL\\u007f\""},
      {std::string("NUL\0.", 5), "\"NUL\\u0000.\""},
      {"\xE2\x96\x91 \xC3\xA9", "\"\xE2\x96\x91 \xC3\xA9\""},         // UTF-8 as it is
      {"\x8E" "DAM \xC3", "\"\xEF\xBF\xBD" "DAM \xEF\xBF\xBD\""},       // no UTF-8: U+FFFD
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},    // a surrogate is none
  };
  for (const Case& c : cases) {
    std::string out;
    AppendJsonString(out, c.text);
    EXPECT_EQ(out, c.json) << c.json;
  }
  // Every control byte, 0x1F the last of them, escaped; 0x20 is none.
  for (int byte = 0; byte <= 0x20; ++byte) {
    std::string out;
    AppendJsonString(out, std::string(1, static_cast<char>(byte)));
    static constexpr char kHex[] = "0123456789abcdef";
    const std::string escaped = byte == '\n'   ? "\\n"
                                : byte == '\r' ? "\\r"
                                : byte == '\t' ? "\\t"
                                : byte == 0x20  ? " "
                                                : std::string("\\u00") + kHex[byte >> 4] + kHex[byte & 15];
    EXPECT_EQ(out, "\"" + escaped + "\"") << byte;
  }
}

TEST(JsonWriter, OuterLevelsAMemberALineDeeperOnesOnOne) {
  std::string out;
  JsonWriter json(&out, 2);
  json.BeginObject();
  json.Member("name", "board");
  json.Key("areas");
  json.BeginArray();
  for (int area = 1; area <= 2; ++area) {
    json.BeginObject();
    json.Member("area", area);
    json.Key("top");
    json.Null();
    json.Key("files");
    json.BeginArray();
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
  json.Key("empty");
  json.BeginObject();
  json.EndObject();
  json.Key("preview");
  json.Bool(false);
  json.Member("bytes", std::int64_t{-6000000000});
  json.EndObject();
  EXPECT_EQ(out,
            "{\n"
            "  \"name\": \"board\",\n"
            "  \"areas\": [\n"
            "    {\"area\": 1, \"top\": null, \"files\": []},\n"
            "    {\"area\": 2, \"top\": null, \"files\": []}\n"
            "  ],\n"
            "  \"empty\": {},\n"
            "  \"preview\": false,\n"
            "  \"bytes\": -6000000000\n"
            "}\n");
  EXPECT_EQ(json.Depth(), 0);
}

}  // namespace
}  // namespace qdl
