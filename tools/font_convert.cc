// Converts Linux console fonts (PSF 1 or 2, gzip'ed or not) into the 8 by
// 16 glyph table of the viewer's pictures, one glyph per code-page-437
// byte. Each byte's glyph is chosen through the fonts' Unicode tables by
// the program's own code-page-437 table: from the first font that has the
// character (or a drawing of it under another code point, for the two
// triangles that fonts file under either), so that a second font can fill
// what the first lacks. A glyph that a font gives to two characters of the
// code page (a single line standing in for a double one) is a stand-in,
// not taken. Fails when some byte has no glyph in any font.
//
// Writes the glyph table (for the pictures) and the same glyphs as a web
// font (truetype.h, for the pages), base64 as a data: URL takes it.
//
//   font_convert GLYPHS.cc WEBFONT.cc FONT...
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "text/base64.h"
#include "truetype.h"

namespace {

constexpr int kHeight = 16;

struct Font {
  std::string name;
  std::vector<std::uint8_t> glyphs;  // kHeight bytes each
  std::map<char32_t, std::size_t> index;  // code point -> glyph
};

bool ReadAll(const std::string& path, std::vector<std::uint8_t>* out) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::uint8_t buffer[65536];
  int got = 0;
  while ((got = gzread(f, buffer, sizeof buffer)) > 0) out->insert(out->end(), buffer, buffer + got);
  const bool ok = got == 0;
  gzclose(f);
  return ok;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& d, std::size_t at) {
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
}

// A PSF 2 table entry: UTF-8 code points, 0xFE starting a sequence that
// stands for a glyph only as a whole (skipped), 0xFF ending the glyph's list.
void ReadUtf8Table(const std::vector<std::uint8_t>& d, std::size_t at, std::size_t count, Font* font) {
  std::size_t glyph = 0;
  bool sequence = false;
  while (glyph < count && at < d.size()) {
    const std::uint8_t b = d[at];
    if (b == 0xFF) {
      ++glyph;
      sequence = false;
      ++at;
      continue;
    }
    if (b == 0xFE) {
      sequence = true;
      ++at;
      continue;
    }
    int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? b : (b & (0x7F >> length));
    for (int k = 1; k < length && at + static_cast<std::size_t>(k) < d.size(); ++k) {
      c = (c << 6) | (d[at + static_cast<std::size_t>(k)] & 0x3F);
    }
    at += static_cast<std::size_t>(length);
    if (!sequence) font->index.emplace(c, glyph);
  }
}

// A PSF 1 table entry: 16-bit code points, 0xFFFE and 0xFFFF likewise.
void ReadUcs2Table(const std::vector<std::uint8_t>& d, std::size_t at, std::size_t count, Font* font) {
  std::size_t glyph = 0;
  bool sequence = false;
  for (; glyph < count && at + 1 < d.size(); at += 2) {
    const char32_t c = d[at] | (d[at + 1] << 8);
    if (c == 0xFFFF) {
      ++glyph;
      sequence = false;
    } else if (c == 0xFFFE) {
      sequence = true;
    } else if (!sequence) {
      font->index.emplace(c, glyph);
    }
  }
}

bool LoadFont(const std::string& path, Font* font, std::string* why) {
  std::vector<std::uint8_t> d;
  if (!ReadAll(path, &d)) return *why = "cannot be read", false;
  font->name = path.substr(path.find_last_of('/') + 1);
  std::size_t header = 0, count = 0, size = 0;
  bool utf8 = false;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    const std::uint8_t mode = d[2];
    if ((mode & 0x06) == 0) return *why = "has no Unicode table", false;
    header = 4;
    count = (mode & 0x01) != 0 ? 512 : 256;
    size = d[3];
  } else if (d.size() >= 32 && Le32(d, 0) == 0x864AB572) {
    if ((Le32(d, 12) & 1) == 0) return *why = "has no Unicode table", false;
    if (Le32(d, 28) != 8) return *why = "is not 8 pixels wide", false;
    header = Le32(d, 8);
    count = Le32(d, 16);
    size = Le32(d, 20);
    utf8 = true;
  } else {
    return *why = "is not a PSF font", false;
  }
  if (size != kHeight) return *why = "is not 16 pixels high", false;
  if (d.size() < header + count * size) return *why = "is cut short", false;
  font->glyphs.assign(d.begin() + static_cast<std::ptrdiff_t>(header),
                      d.begin() + static_cast<std::ptrdiff_t>(header + count * size));
  if (utf8) {
    ReadUtf8Table(d, header + count * size, count, font);
  } else {
    ReadUcs2Table(d, header + count * size, count, font);
  }
  return true;
}

// The code points a byte's glyph may be filed under, the table's first.
std::vector<char32_t> Candidates(std::uint8_t byte) {
  const char32_t c = qdl::Cp437ToUnicode(byte);
  if (c == 0x25BA) return {c, 0x25B6};  // black right-pointing pointer or triangle
  if (c == 0x25C4) return {c, 0x25C0};  // and the left one
  return {c};
}

bool WriteSource(const char* path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  file.close();
  if (file) return true;
  std::fprintf(stderr, "font_convert: cannot write %s\n", path);
  return false;
}

// The web font's source: its base64 text in lines of 76.
std::string WebFontSource(const std::string& font, const std::string& source) {
  const std::string text = qdl::Base64(font);
  std::string out = "// Generated by tools/font_convert.cc from " + source + ". Do not edit.\n"
                    "#include \"view/vga_webfont.h\"\n\nnamespace qdl {\n\n"
                    "const char kVgaWebFont[] =\n";
  for (std::size_t at = 0; at < text.size(); at += 76) out += "    \"" + text.substr(at, 76) + "\"\n";
  out += "    ;\n\n}  // namespace qdl\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: font_convert GLYPHS.cc WEBFONT.cc FONT...\n", stderr);
    return 2;
  }
  std::vector<Font> fonts;
  for (int i = 3; i < argc; ++i) {
    Font font;
    std::string why;
    if (!LoadFont(argv[i], &font, &why)) {
      std::fprintf(stderr, "font_convert: %s %s\n", argv[i], why.c_str());
      return 1;
    }
    fonts.push_back(std::move(font));
  }
  // Per font, how many characters of the code page each glyph serves;
  // the blanks (U+0020 for 0x00 and 0x20, and U+00A0) may share one.
  std::vector<std::map<std::size_t, int>> served(fonts.size());
  for (std::size_t f = 0; f < fonts.size(); ++f) {
    std::map<char32_t, bool> seen;
    for (int b = 0; b < 256; ++b) {
      for (const char32_t c : Candidates(static_cast<std::uint8_t>(b))) {
        const auto it = fonts[f].index.find(c);
        if (it == fonts[f].index.end()) continue;
        if (c != 0x20 && c != 0xA0 && !seen[c]) ++served[f][it->second];
        seen[c] = true;
        break;
      }
    }
  }
  std::string source;
  for (const Font& f : fonts) source += (source.empty() ? "" : ", ") + f.name;
  std::string out =
      "// Generated by tools/font_convert.cc from " + source + ". Do not edit.\n"
      "#include \"view/vga_font.h\"\n\nnamespace qdl {\n\n"
      "const char kVgaFontSource[] = \"" + source + "\";\n\n"
      "const std::uint8_t kVgaFont[256][kGlyphHeight] = {\n";
  int missing = 0;
  std::uint8_t table[256][qdl::tools::kFontRows] = {};
  for (int b = 0; b < 256; ++b) {
    const std::uint8_t* glyph = nullptr;
    for (const char32_t c : Candidates(static_cast<std::uint8_t>(b))) {
      for (std::size_t f = 0; f < fonts.size(); ++f) {
        const auto it = fonts[f].index.find(c);
        if (it != fonts[f].index.end() && served[f][it->second] <= 1) {
          glyph = &fonts[f].glyphs[it->second * kHeight];
          break;
        }
      }
      if (glyph != nullptr) break;
    }
    if (glyph == nullptr) {
      std::fprintf(stderr, "font_convert: no glyph for byte 0x%02X (U+%04X) in %s\n", b,
                   static_cast<unsigned>(qdl::Cp437ToUnicode(static_cast<std::uint8_t>(b))),
                   source.c_str());
      ++missing;
      continue;
    }
    std::copy(glyph, glyph + kHeight, table[b]);
    char line[160];
    int n = std::snprintf(line, sizeof line, "    {");
    for (int y = 0; y < kHeight; ++y) {
      n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "0x%02X%s", glyph[y],
                         y + 1 < kHeight ? "," : "");
    }
    std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "},  // 0x%02X\n", b);
    out += line;
  }
  if (missing > 0) return 1;
  out += "};\n\n}  // namespace qdl\n";
  if (!WriteSource(argv[1], out)) return 1;
  return WriteSource(argv[2], WebFontSource(qdl::tools::PixelTrueType(table, "QDL VGA"), source)) ? 0 : 1;
}
