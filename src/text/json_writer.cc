/*
 * Appends JSON text to the caller's string. A stack of open levels decides on commas and line
 * breaks: keys and values pass through BeforeValue, Open pushes a level and Close pops it. Nothing
 * checks the order of calls, so the caller must match each opening with its end and follow each
 * key with a value.
 */
#include "text/json_writer.h"

#include "console/cp437.h"

namespace qdl {

namespace {

constexpr char kHex[] = "0123456789abcdef";

}  // namespace

void AppendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20 || c == 0x7F) {
      switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0x0F];
          break;
      }
      ++i;
    } else if (const std::size_t length = Utf8CharacterLength(utf8, i); length > 0) {
      out.append(utf8.substr(i, length));
      i += length;
    } else {
      // Only one byte is skipped, so a valid character right after a bad byte is still kept.
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  out += '"';
}

void JsonWriter::NewLine(std::size_t depth) {
  *out_ += '\n';
  out_->append(2 * depth, ' ');
}

void JsonWriter::BeforeValue() {
  // The key has already placed the comma and the line, so its value follows directly.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (open_.empty()) return;
  Level& level = open_.back();
  if (!level.empty) *out_ += level.compact ? ", " : ",";
  // The depth is the number of open values: a member of the outermost object is indented by two
  // blanks.
  if (!level.compact) NewLine(open_.size());
  level.empty = false;
}

void JsonWriter::Key(std::string_view name) {
  BeforeValue();
  AppendJsonString(*out_, name);
  *out_ += ": ";
  after_key_ = true;
}

void JsonWriter::Open(char bracket) {
  BeforeValue();
  *out_ += bracket;
  // The new value's depth is the count of those around it.
  open_.push_back(Level{static_cast<int>(open_.size()) >= compact_depth_, true});
}

void JsonWriter::Close(char bracket) {
  // Needs an open value; back() on an empty stack is undefined.
  const Level level = open_.back();
  open_.pop_back();
  // An empty value closes on its own line, as "{}" or "[]".
  if (!level.compact && !level.empty) NewLine(open_.size());
  *out_ += bracket;
  if (open_.empty()) *out_ += '\n';
}

void JsonWriter::String(std::string_view utf8) {
  BeforeValue();
  AppendJsonString(*out_, utf8);
}

void JsonWriter::Number(std::int64_t value) {
  BeforeValue();
  *out_ += std::to_string(value);
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  *out_ += value ? "true" : "false";
}

void JsonWriter::Null() {
  BeforeValue();
  *out_ += "null";
}

}  // namespace qdl
