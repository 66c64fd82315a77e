// A JSON document (RFC 8259) written as it goes: objects, arrays, strings,
// integers, true, false and null, appended to a text that the caller
// drains as it likes, so that a document of any size costs no more memory
// than what is open in it. The program's figures (qdlbanr --stats) are
// such a document; the program needs nothing beyond the C++ library for
// it.
//
// Members of the outer levels stand on lines of their own, indented by
// two blanks a level; from the level given as compact on, a value is
// written on one line (an area of the figures, one line each).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qdl {

class JsonWriter {
 public:
  // out receives the text; values opened at compact_depth or deeper (the
  // document itself is at depth 0) are written on one line.
  explicit JsonWriter(std::string* out, int compact_depth = 1000) : out_(out), compact_depth_(compact_depth) {}

  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  // The name of the next member of the object that is open.
  void Key(std::string_view name);
  // A string of UTF-8 text: '"', '\' and control characters escaped;
  // a byte that is no part of a UTF-8 character becomes U+FFFD.
  void String(std::string_view utf8);
  void Number(std::int64_t value);
  void Bool(bool value);
  void Null();

  // Key() and the value in one.
  void Member(std::string_view name, std::string_view utf8) {
    Key(name);
    String(utf8);
  }
  void Member(std::string_view name, std::int64_t value) {
    Key(name);
    Number(value);
  }

  // How many values are open.
  int Depth() const { return static_cast<int>(open_.size()); }

 private:
  struct Level {
    bool compact = false;
    bool empty = true;
  };
  void Open(char bracket);
  void Close(char bracket);
  // What comes before a value: a comma after the previous one, its line.
  void BeforeValue();
  void NewLine(std::size_t depth);

  std::string* out_;
  int compact_depth_;
  std::vector<Level> open_;
  bool after_key_ = false;
};

// Appends s as a JSON string, with its quotes.
void AppendJsonString(std::string& out, std::string_view utf8);

}  // namespace qdl
