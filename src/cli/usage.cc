/*
 * Composes the one-line answers to a bad command line as strings, which the caller has to write
 * out, and sends other text to standard output. A refused option is first checked for being the
 * beginning of several known names, and only if it is not is a nearest name sought. That search
 * runs from sure to loose: the same letters in another case, then an alias, then the fewest slips.
 */
#include "cli/usage.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "cli/long_option.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "text/hex_escape.h"

namespace qdl {

namespace {

constexpr char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The sizes are compared first because std::equal reads as many letters of b as a has.
bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return Lower(x) == Lower(y);
         });
}

// The slips that turn a into b: letters wrong, left out or added, and two
// neighbours swapped, each counting one (the optimal string alignment
// distance), letters compared in lower case.
std::size_t Slips(std::string_view a, std::string_view b) {
  // d[i * w + j] holds the slips between the first i letters of a and the first j of b, in rows of
  // w.
  const std::size_t w = b.size() + 1;
  std::vector<std::size_t> d((a.size() + 1) * w);
  for (std::size_t i = 0; i <= a.size(); ++i) d[i * w] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1;
      std::size_t best = std::min({d[(i - 1) * w + j] + 1, d[i * w + j - 1] + 1, d[(i - 1) * w + j - 1] + cost});
      // A swap counts from two rows and columns back: "--pgn" for "--png" is 1 here, where two
      // wrong letters would make 2.
      if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) && Lower(a[i - 2]) == Lower(b[j - 1])) {
        best = std::min(best, d[(i - 2) * w + j - 2] + 1);
      }
      d[i * w + j] = best;
    }
  }
  return d.back();
}

}  // namespace

std::string UsageLine(std::string_view program, std::string_view text) {
  std::string out(program);
  out += ": ";
  out += text;
  out += "; see '";
  out += program;
  out += " --help'\n";
  return out;
}

std::string_view NearestOption(std::string_view option, const KnownOptions& known) {
  const std::string_view name = option.substr(0, option.find('='));
  // This also keeps name.size() - 2 below from wrapping around.
  if (!name.starts_with("--") || name.size() <= 2) return {};
  for (const std::string_view k : known.Names) {
    if (SameLetters(name, k)) return k;
  }
  for (const OptionAlias& alias : known.Aliases) {
    if (SameLetters(name, alias.Name)) return alias.Means;
  }
  // The dashes don't count: "--prevew" has six letters, so one slip is allowed, enough to reach
  // "--preview".
  const std::size_t allowed = name.size() - 2 <= 6 ? 1 : 2;
  std::string_view nearest;
  std::size_t fewest = allowed + 1;
  for (const std::string_view k : known.Names) {
    const std::size_t slips = Slips(name, k);
    // Of equally near names the first in known.Names stays, and one past the limit never gets in.
    if (slips < fewest) {
      fewest = slips;
      nearest = k;
    }
  }
  return nearest;
}

std::string RefusalLine(std::string_view program, std::string_view option, const KnownOptions& known) {
  if (const std::vector<std::string_view> names = AmbiguousLongOption(option, known.Names); !names.empty()) {
    std::string text = "option '" + ShownArgument(option) + "' is ambiguous (";
    for (std::size_t n = 0; n < names.size(); ++n) {
      if (n > 0) text += ", ";
      text += names[n];
    }
    return UsageLine(program, text + ")");
  }
  std::string text = "unknown option '" + ShownArgument(option) + "'";
  if (const std::string_view nearest = NearestOption(option, known); !nearest.empty()) {
    text += " (did you mean ";
    text += nearest;
    text += "?)";
  }
  return UsageLine(program, text);
}

std::string ShownArgument(std::string_view argument) {
  std::string out;
  for (const char c : argument) {
    // Unsigned, so that a byte from 0x80 on is escaped by its value and not as a negative number.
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
