#include "cli/version.h"

#include "cli/identity.h"
#include "platform/system.h"
#include "text/text.h"

namespace qdl {

ShortString<9> FormatBuildString(std::int32_t build_number, std::string_view year_text) {
  Text s = IntToStr(build_number);
  int first = 0, second = 0;
  // The second position already counts the first dot: "11" gives 3 and 6, so 110114 becomes
  // 11.0114, then 11.01.14. Other lengths than 1 to 3 leave both at 0 and the digits undotted.
  switch (year_text.size()) {
    case 1: first = 2, second = 5; break;
    case 2: first = 3, second = 6; break;
    case 3: first = 4, second = 7; break;
    default: break;
  }
  // Inserting at position p (1-based) puts the dot before the byte at p.
  for (const int p : {first, second}) {
    if (p == 0) continue;
    const auto at = static_cast<std::size_t>(p - 1);
    const std::string_view v = s.view();
    // A number too short for the dot is left as it is; substr would throw past the end.
    if (at > v.size()) continue;
    s = Text(v.substr(0, at)) + "." + v.substr(at);
  }
  return s;
}

std::string VersionText(std::string_view program) {
  std::string out(program);
  // The package's name beside a program of it, as GNU programs name it.
  if (program != kCommandName) {
    out += " (";
    out += kCommandName;
    out += ')';
  }
  out += ' ';
  out += kVersion.substr(1);  // without its "v"
  out += "\nBuild ";
  out += FormatBuildString(kBuildNumber, kBuildYear).view();
  out += ", for ";
  out += kBuildSystem;
  out += '\n';
  out += kCopyrightLine;
  out += "\nLicense MIT (Expat): <https://spdx.org/licenses/MIT.html>\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
  return out;
}

}  // namespace qdl
