#include "platform/win32/device_name.h"

#include "platform/common/fold.h"

namespace qdl::win32 {

namespace {

// The superscript digits one, two and three in the ANSI code page (1252).
bool PortDigit(char c) { return (c >= '1' && c <= '9') || c == '\xB9' || c == '\xB2' || c == '\xB3'; }

}  // namespace

bool IsDeviceName(std::string_view leaf) {
  std::string_view base = leaf.substr(0, leaf.find('.'));
  // "COM1:" names the port as well.
  if (!base.empty() && base.back() == ':') base.remove_suffix(1);
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  for (const std::string_view name : {"NUL", "CON", "PRN", "AUX"}) {
    if (SameFolded(base, name)) return true;
  }
  if (base.size() == 4 && PortDigit(base[3])) {
    const std::string_view port = base.substr(0, 3);
    if (SameFolded(port, "COM") || SameFolded(port, "LPT")) return true;
  }
  // The console's own names are devices only as they are.
  return SameFolded(leaf, "CONIN$") || SameFolded(leaf, "CONOUT$");
}

}  // namespace qdl::win32
