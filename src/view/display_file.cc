#include "view/display_file.h"

#include <cstdint>

#include "console/cp437.h"
#include "console/ecma48.h"
#include "view/display_scan.h"

namespace qdl {

namespace {

constexpr const char* kReset = "\x1b[0m";

// Glyphs as UTF-8; colours as SGR sequences, set again at the first glyph
// after a change or a line end.
class TerminalText {
 public:
  TerminalText(std::string* out, bool colour) : out_(out), colour_(colour) {}

  void Colour(std::uint8_t attribute) {
    attribute_ = attribute;
    resume_ = colour_;
  }
  void LineEnd() {
    // Colours end with the line, so that a scrolling terminal does not
    // paint the next line's background; they resume on the next one.
    End();
    *out_ += '\n';
    resume_ = colour_ && attribute_ >= 0;
  }
  void Glyph(std::uint8_t byte) {
    if (resume_) {
      *out_ += AttributeSgr(static_cast<std::uint8_t>(attribute_));
      resume_ = false;
      set_ = true;
    }
    AppendCp437AsUtf8(*out_, byte);
  }
  // A code after the last glyph (at the end of a line or of the file)
  // leaves the colours set for that glyph: they end all the same.
  void End() {
    if (set_) *out_ += kReset;
    set_ = false;
  }

 private:
  std::string* out_;
  bool colour_;
  int attribute_ = -1;   // none set yet
  bool resume_ = false;  // the attribute is to be set again before the next glyph
  bool set_ = false;     // the terminal shows an attribute of ours
};

}  // namespace

std::string RenderDisplayFile(std::string_view bytes, bool colour) {
  std::string out;
  out.reserve(bytes.size() * 2);
  TerminalText text(&out, colour);
  ScanDisplayFile(bytes, text);
  text.End();
  return out;
}

}  // namespace qdl
