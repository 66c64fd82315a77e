// qdlview FILE...: shows banners and other display files of the board as
// the board would, in colour on a UTF-8 terminal; --plain strips the
// colour codes instead.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "view/display_file.h"

int main(int argc, char** argv) {
  bool colour = true;
  int shown = 0;
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--plain") {
      colour = false;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      std::fputs("usage: qdlview [--plain] FILE...\n", stdout);
      return 0;
    }
  }
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--plain") continue;
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "qdlview: cannot read %s\n", argv[i]);
      status = 2;
      continue;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string text = qdl::RenderDisplayFile(bytes, colour);
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) return 1;
    ++shown;
  }
  if (shown == 0 && status == 0) {
    std::fputs("usage: qdlview [--plain] FILE...\n", stderr);
    return 2;
  }
  return std::fflush(stdout) == 0 ? status : 1;
}
