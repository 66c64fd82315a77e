#include "cli/usage.h"

#include "platform/platform.h"
#include "platform/system.h"
#include "text/hex_escape.h"

namespace qdl {

std::string UsageLine(std::string_view program, std::string_view text) {
  std::string out(program);
  out += ": ";
  out += text;
  out += "; see '";
  out += program;
  out += " --help'\n";
  return out;
}

std::string RefusalLine(std::string_view program, std::string_view option) {
  return UsageLine(program, "unknown option '" + ShownArgument(option) + "'");
}

std::string ShownArgument(std::string_view argument) {
  std::string out;
  for (const char c : argument) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      AppendHexEscape(out, b);
    }
  }
  return out;
}

int WriteText(std::string_view text) { return Os().WriteOutput(text); }

int WriteLines(std::string_view text) { return WriteText(SystemLines(text)); }

}  // namespace qdl
