// The viewer on any file, in colour and plain.
//
// Plain output is UTF-8 text with no control byte but LF; colour output
// is the same text with the viewer's own SGR sequences (ESC "[0m" or
// ESC "[0;" foreground ";" background "m") between, and no other escape.
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "view/display_file.h"

namespace qdl::fuzz {
namespace {

bool Digits(std::string_view s, std::size_t& at) {
  const std::size_t start = at;
  while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at;
  return at > start && at - start <= 3;
}

// The length of the viewer's SGR sequence at s[at], 0 when none is there.
std::size_t SgrAt(std::string_view s, std::size_t at) {
  if (s.compare(at, 3, "\x1b[0") != 0) return 0;
  std::size_t i = at + 3;
  if (i < s.size() && s[i] == 'm') return i + 1 - at;
  if (i >= s.size() || s[i] != ';') return 0;
  ++i;
  if (!Digits(s, i) || i >= s.size() || s[i] != ';') return 0;
  ++i;
  if (!Digits(s, i) || i >= s.size() || s[i] != 'm') return 0;
  return i + 1 - at;
}

bool NoControlBytes(std::string_view s) {
  for (const char c : s) {
    const auto b = static_cast<std::uint8_t>(c);
    if ((b < 0x20 && b != '\n') || b == 0x7F) return false;
  }
  return true;
}

bool WellFormedUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<std::uint8_t>(s[i]);
    std::size_t follow = 0;
    if (b < 0x80) {
      follow = 0;
    } else if (b >= 0xC2 && b <= 0xDF) {
      follow = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      follow = 2;
    } else {
      return false;
    }
    for (std::size_t k = 1; k <= follow; ++k) {
      if (i + k >= s.size() || (static_cast<std::uint8_t>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += follow + 1;
  }
  return true;
}

}  // namespace
}  // namespace qdl::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qdl::fuzz;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string plain = qdl::RenderDisplayFile(bytes, false);
  const std::string colour = qdl::RenderDisplayFile(bytes, true);

  QDL_FUZZ_CHECK(NoControlBytes(plain));
  QDL_FUZZ_CHECK(WellFormedUtf8(plain));

  // Colour output without its SGR sequences is the plain output.
  std::string stripped;
  const std::string_view c = colour;
  for (std::size_t i = 0; i < c.size();) {
    if (c[i] == '\x1b') {
      const std::size_t n = SgrAt(c, i);
      QDL_FUZZ_CHECK(n > 0);
      i += n;
      continue;
    }
    stripped += c[i++];
  }
  QDL_FUZZ_CHECK(stripped == plain);
  return 0;
}
