/*
 * Builds a complete TrueType font in memory from a table of 1-bit glyphs. Each glyph's rows are
 * widened to nine columns, merged into rectangles and written as packed outlines, while the
 * character map is collected beside them. The outlines are then joined, and their offsets, side
 * bearings and extremes gathered on the way fill the metric tables. Last comes the directory,
 * followed by the padded tables and a checksum over the whole result. Glyph numbers tie the tables
 * together: byte b is glyph b + 1 in the outlines, offsets, metrics and character map alike, so
 * their order must change together.
 */
#include "truetype.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "console/cp437.h"

namespace qdl::tools {

namespace {

constexpr int kUnit = 64;                // font units a pixel
constexpr int kUnitsPerEm = 16 * kUnit;  // 16 pixels
constexpr int kAscent = 12 * kUnit;
constexpr int kDescent = 4 * kUnit;
constexpr int kColumns = 9;
constexpr int kAdvance = kColumns * kUnit;
// Must equal the number of glyphs PixelTrueType collects, as hhea and maxp both announce it.
constexpr int kGlyphCount = 257;  // .notdef, then bytes 0x00 to 0xFF

// A table's bytes, big-endian as TrueType wants them.
class Bytes {
 public:
  // The mask keeps the low eight bits, so negative values come out in two's complement: U16(-256)
  // writes FF 00.
  void U8(int v) { data_ += static_cast<char>(v & 0xFF); }
  void U16(int v) {
    U8(v >> 8);
    U8(v);
  }
  void U32(std::uint32_t v) {
    U16(static_cast<int>(v >> 16));
    U16(static_cast<int>(v & 0xFFFF));
  }
  void Tag(std::string_view tag) { data_ += tag; }
  void Append(const std::string& bytes) { data_ += bytes; }
  void PadTo4() {
    while (data_.size() % 4 != 0) U8(0);
  }
  std::size_t size() const { return data_.size(); }
  const std::string& str() const { return data_; }
  // Overwrites four bytes already written, so at + 4 must not exceed size().
  void PutU32At(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) data_[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
  }

 private:
  std::string data_;
};

// Adds the table up as big-endian 32-bit words, modulo 2^32. Bytes missing from the last word
// count as zero, so a table has the same sum with or without its padding.
std::uint32_t Checksum(const std::string& table) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < table.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      word = (word << 8) | (i + k < table.size() ? static_cast<std::uint8_t>(table[i + k]) : 0u);
    }
    sum += word;
  }
  return sum;
}

// The largest power of two not above n, and its exponent.
std::pair<int, int> PowerBelow(int n) {
  // For 10 this gives 8 and 3. n must be at least 1.
  int power = 1, exponent = 0;
  while (power * 2 <= n) {
    power *= 2;
    ++exponent;
  }
  return {power, exponent};
}

struct Rect {
  int column = 0, width = 0;  // in pixels
  int top = 0, height = 0;    // rows from the glyph's top
};

// The set pixels of a glyph as rectangles: each run of a row, extended
// downwards while the rows below repeat it.
std::vector<Rect> Rectangles(std::uint8_t byte, const std::uint8_t (&rows)[kFontRows]) {
  std::vector<Rect> done, open;
  // The pass after the last row has no runs, so it moves every rectangle still open to done. With
  // row 0x18 in rows 3 to 5 only, the result is one rectangle at column 3, top 3, width 2, height
  // 3.
  for (int y = 0; y <= kFontRows; ++y) {
    std::vector<Rect> runs;
    if (y < kFontRows) {
      const std::uint16_t bits = NineColumnRow(byte, rows[y]);
      for (int x = 0; x < kColumns;) {
        // Column 0 is bit 8 of the nine-bit row and column 8 is bit 0.
        if ((bits & (1u << (kColumns - 1 - x))) == 0) {
          ++x;
          continue;
        }
        Rect run{x, 0, y, 1};
        while (x < kColumns && (bits & (1u << (kColumns - 1 - x))) != 0) ++x;
        run.width = x - run.column;
        runs.push_back(run);
      }
    }
    std::vector<Rect> still;
    for (Rect& r : open) {
      const auto same = std::find_if(runs.begin(), runs.end(), [&](const Rect& run) {
        return run.column == r.column && run.width == r.width && run.height == 1 && run.top == y;
      });
      if (same != runs.end()) {
        ++r.height;
        // A height of 0 keeps the run from being opened as a new rectangle below, since the open
        // one has absorbed it.
        same->height = 0;  // taken
        still.push_back(r);
      } else {
        done.push_back(r);
      }
    }
    for (const Rect& run : runs) {
      if (run.height == 1) still.push_back(run);
    }
    open = std::move(still);
  }
  return done;
}

struct Glyph {
  std::string data;  // the glyf entry, empty for a blank glyph
  int x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  int points = 0, contours = 0;
};

// One coordinate delta in the packed form: the flag bits it sets, and its
// bytes.
void PackDelta(int delta, int short_bit, int same_bit, std::uint8_t* flag, Bytes* out) {
  // A zero delta takes no bytes, only same_bit. With short_bit the byte holds the magnitude and
  // same_bit means positive: 64 sets both bits and -64 only short_bit, each writing 0x40. Larger
  // deltas set neither bit and take two bytes, as 576 does with 02 40.
  if (delta == 0) {
    *flag |= static_cast<std::uint8_t>(same_bit);
  } else if (delta > -256 && delta < 256) {
    *flag |= static_cast<std::uint8_t>(short_bit);
    if (delta > 0) *flag |= static_cast<std::uint8_t>(same_bit);
    out->U8(delta > 0 ? delta : -delta);
  } else {
    out->U16(delta);
  }
}

Glyph MakeGlyph(std::uint8_t byte, const std::uint8_t (&rows)[kFontRows]) {
  Glyph g;
  const std::vector<Rect> rects = Rectangles(byte, rows);
  // A blank glyph keeps empty data and zero bounds, which PixelTrueType relies on to leave it out
  // of the font's extremes.
  if (rects.empty()) return g;
  std::vector<std::pair<int, int>> points;
  g.x_min = g.y_min = 1 << 30;
  g.x_max = g.y_max = -(1 << 30);
  for (const Rect& r : rects) {
    const int x0 = r.column * kUnit, x1 = (r.column + r.width) * kUnit;
    // Rows count downwards but font units upwards from the baseline. Row 0 has its top at 768, row
    // 12 at 0, and row 15 ends at -256.
    const int y1 = kAscent - r.top * kUnit, y0 = y1 - r.height * kUnit;
    // Clockwise: up the left side, along the top, down the right.
    points.insert(points.end(), {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
    g.x_min = std::min(g.x_min, x0);
    g.x_max = std::max(g.x_max, x1);
    g.y_min = std::min(g.y_min, y0);
    g.y_max = std::max(g.y_max, y1);
  }
  g.contours = static_cast<int>(rects.size());
  g.points = static_cast<int>(points.size());
  Bytes out;
  out.U16(g.contours);
  out.U16(g.x_min);
  out.U16(g.y_min);
  out.U16(g.x_max);
  out.U16(g.y_max);
  // Contours are given by the index of their last point, and each rectangle has four points: 3, 7,
  // 11 and so on.
  for (int c = 1; c <= g.contours; ++c) out.U16(c * 4 - 1);
  out.U16(0);  // no instructions
  Bytes xs, ys;
  std::string flags;
  // The pen position carries over from one rectangle to the next. Resetting it per contour would
  // shift all outlines after the first.
  int x = 0, y = 0;
  for (const auto& [px, py] : points) {
    std::uint8_t flag = 0x01;  // on the curve
    PackDelta(px - x, 0x02, 0x10, &flag, &xs);
    PackDelta(py - y, 0x04, 0x20, &flag, &ys);
    flags += static_cast<char>(flag);
    x = px;
    y = py;
  }
  // The format wants all flags, then all x bytes, then all y bytes, hence the separate buffers.
  out.Append(flags);
  out.Append(xs.str());
  out.Append(ys.str());
  out.PadTo4();
  g.data = out.str();
  return g;
}

// UTF-16BE, as the name table holds the Windows platform's names.
std::string Utf16(std::string_view ascii) {
  // The zero high byte is right for ASCII only: "Q" becomes 00 51.
  std::string out;
  for (const char c : ascii) {
    out += '\0';
    out += c;
  }
  return out;
}

std::string NameTable(std::string_view family) {
  const std::string postscript = [&] {
    std::string s;
    for (const char c : family) {
      if (c != ' ') s += c;
    }
    return s;
  }();
  // The order is that of name ids 1 to 6: family, style, unique name, full name, version and
  // PostScript name. The last may not contain spaces.
  const std::string names[] = {std::string(family), "Regular", std::string(family) + " Regular",
                               std::string(family), "Version 1.0", postscript};
  Bytes out;
  out.U16(0);
  out.U16(6);
  // The strings start after the 6-byte header and six records of 12 bytes, at 78.
  out.U16(6 + 12 * 6);
  std::string strings;
  for (int id = 1; id <= 6; ++id) {
    const std::string text = Utf16(names[id - 1]);
    out.U16(3);       // Windows
    out.U16(1);       // Unicode BMP
    out.U16(0x0409);  // English
    out.U16(id);
    out.U16(static_cast<int>(text.size()));
    // The offset counts from the start of the strings, so it must be taken before text is
    // appended.
    out.U16(static_cast<int>(strings.size()));
    strings += text;
  }
  out.Append(strings);
  return out.str();
}

// Format 4: one segment per run of consecutive characters on consecutive
// glyphs, then the closing segment.
std::string CmapTable(const std::map<char32_t, int>& glyph_of) {
  struct Segment {
    int start, end, glyph;
  };
  std::vector<Segment> segments;
  // The map yields characters in ascending order, which the segments must keep. Characters 0x41
  // and 0x42 on glyphs 66 and 67 share a segment; a gap in either sequence starts another.
  for (const auto& [c, glyph] : glyph_of) {
    const int code = static_cast<int>(c);
    if (!segments.empty() && segments.back().end + 1 == code &&
        segments.back().glyph + (code - segments.back().start) == glyph) {
      segments.back().end = code;
    } else {
      segments.push_back({code, code, glyph});
    }
  }
  segments.push_back({0xFFFF, 0xFFFF, 0});
  const int count = static_cast<int>(segments.size());
  const auto [power, exponent] = PowerBelow(count);
  Bytes sub;
  sub.U16(4);
  // Seven header words and one padding word make 16 bytes, and each segment adds a word to four
  // arrays.
  sub.U16(16 + 8 * count);
  sub.U16(0);
  // The search fields count bytes, two per segment: 10 segments give 20, 16, 3 and 4.
  sub.U16(2 * count);
  sub.U16(2 * power);
  sub.U16(exponent);
  sub.U16(2 * count - 2 * power);
  for (const Segment& s : segments) sub.U16(s.end);
  sub.U16(0);
  for (const Segment& s : segments) sub.U16(s.start);
  // A reader adds this delta to the character modulo 65536 to get the glyph. Character 0x41 on
  // glyph 66 gives 1; the closing segment also gives 1, which takes 0xFFFF to glyph 0.
  for (const Segment& s : segments) sub.U16((s.glyph - s.start) & 0xFFFF);
  for (int i = 0; i < count; ++i) sub.U16(0);
  Bytes out;
  out.U16(0);
  out.U16(1);
  out.U16(3);  // Windows, Unicode BMP
  out.U16(1);
  out.U32(12);
  out.Append(sub.str());
  return out.str();
}

}  // namespace

std::uint16_t NineColumnRow(std::uint8_t byte, std::uint8_t row) {
  // The repeated column lets horizontal lines meet the next cell: row 0xFF becomes 0x1FF for byte
  // 0xC4 but 0x1FE for byte 0x41.
  const bool line_drawing = byte >= 0xC0 && byte <= 0xDF;
  return static_cast<std::uint16_t>((row << 1) | (line_drawing ? (row & 1) : 0));
}

std::string PixelTrueType(const std::uint8_t (&glyphs)[256][kFontRows], std::string_view family) {
  std::vector<Glyph> all(1);  // .notdef, blank
  std::map<char32_t, int> glyph_of;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    all.push_back(MakeGlyph(byte, glyphs[b]));
    // 0x00 shares its blank's character with 0x20, which takes it.
    const char32_t c = Cp437ToUnicode(byte);
    // Glyph 0 is .notdef, hence b + 1. If two bytes share a character, emplace keeps the lower
    // byte's glyph. Characters above 0xFFFF do not fit the 16-bit format 4 table.
    if (b != 0 && c <= 0xFFFF) glyph_of.emplace(c, b + 1);
  }

  Bytes glyf, loca, hmtx;
  int x_min = 0, y_min = 0, x_max = 0, y_max = 0, max_points = 0, max_contours = 0;
  int min_lsb = kAdvance, min_rsb = kAdvance, max_extent = 0;
  for (const Glyph& g : all) {
    // The offset is taken before the data is appended, so it marks the glyph's start. A blank
    // glyph has the same offset as its successor, which is how the format says it has no outline.
    loca.U32(static_cast<std::uint32_t>(glyf.size()));
    glyf.Append(g.data);
    hmtx.U16(kAdvance);
    hmtx.U16(g.x_min);
    // Blank glyphs still need their loca and hmtx entries, but their zero bounds would pull the
    // smallest side bearing to 0.
    if (g.data.empty()) continue;
    x_min = std::min(x_min, g.x_min);
    y_min = std::min(y_min, g.y_min);
    x_max = std::max(x_max, g.x_max);
    y_max = std::max(y_max, g.y_max);
    max_points = std::max(max_points, g.points);
    max_contours = std::max(max_contours, g.contours);
    min_lsb = std::min(min_lsb, g.x_min);
    min_rsb = std::min(min_rsb, kAdvance - g.x_max);
    max_extent = std::max(max_extent, g.x_max);
  }
  // The closing offset gives the last glyph its length, so loca has one entry more than there are
  // glyphs.
  loca.U32(static_cast<std::uint32_t>(glyf.size()));

  Bytes head;
  head.U32(0x00010000);
  head.U32(0x00010000);  // revision 1.0
  head.U32(0);           // checksum adjustment, set below
  head.U32(0x5F0F3CF5);
  head.U16(0x000B);  // baseline at 0, left side bearing at 0, integer scaling
  head.U16(kUnitsPerEm);
  for (int i = 0; i < 4; ++i) head.U32(0);  // created, modified
  head.U16(x_min);
  head.U16(y_min);
  head.U16(x_max);
  head.U16(y_max);
  head.U16(0);  // regular
  head.U16(8);  // smallest readable size
  head.U16(2);
  head.U16(1);  // long offsets in loca
  head.U16(0);

  Bytes hhea;
  hhea.U32(0x00010000);
  hhea.U16(kAscent);
  hhea.U16(-kDescent);
  hhea.U16(0);
  hhea.U16(kAdvance);
  hhea.U16(min_lsb);
  hhea.U16(min_rsb);
  hhea.U16(max_extent);
  hhea.U16(1);  // upright caret
  hhea.U16(0);
  hhea.U16(0);
  for (int i = 0; i < 4; ++i) hhea.U16(0);
  hhea.U16(0);
  hhea.U16(kGlyphCount);

  Bytes maxp;
  maxp.U32(0x00010000);
  maxp.U16(kGlyphCount);
  maxp.U16(max_points);
  maxp.U16(max_contours);
  maxp.U16(0);
  maxp.U16(0);
  maxp.U16(2);  // zones
  for (int i = 0; i < 9; ++i) maxp.U16(0);

  Bytes os2;
  os2.U16(4);
  os2.U16(kAdvance);
  os2.U16(400);  // regular weight
  os2.U16(5);    // medium width
  os2.U16(0);    // installable
  // Half-em subscripts and superscripts, shifted 2 pixels down and 6 up, then a strikeout one
  // pixel thick at 4 pixels above the baseline, and no family class.
  for (const int v : {512, 512, 0, 128, 512, 512, 0, 384, kUnit, 4 * kUnit, 0}) os2.U16(v);
  for (const int v : {2, 0, 0, 9, 0, 0, 0, 0, 0, 0}) os2.U8(v);  // Latin text, monospaced
  os2.U32(0x00000003);  // Basic Latin, Latin-1
  for (int i = 0; i < 3; ++i) os2.U32(0);
  os2.Tag("QDL ");
  os2.U16(0x00C0);  // regular, the typographic metrics
  // The first and last characters come from the map's order, so glyph_of must not be empty here.
  os2.U16(static_cast<int>(glyph_of.begin()->first));
  os2.U16(static_cast<int>(glyph_of.rbegin()->first));
  os2.U16(kAscent);
  os2.U16(-kDescent);
  os2.U16(0);
  os2.U16(kAscent);
  // This descent is a positive distance, unlike the signed one above.
  os2.U16(kDescent);
  os2.U32(0x00000001);  // Latin 1
  os2.U32(0x80000000);  // code page 437
  os2.U16(7 * kUnit);   // x height
  os2.U16(10 * kUnit);  // cap height
  os2.U16(0);
  os2.U16(0x20);
  os2.U16(1);

  Bytes post;
  post.U32(0x00030000);
  post.U32(0);
  // The underline lies 2 pixels below the baseline and is one pixel thick.
  post.U16(-2 * kUnit);
  post.U16(kUnit);
  post.U32(1);  // fixed pitch
  for (int i = 0; i < 4; ++i) post.U32(0);

  // The tables in the order of their tags.
  const std::vector<std::pair<std::string, std::string>> tables = {
      {"OS/2", os2.str()},  {"cmap", CmapTable(glyph_of)}, {"glyf", glyf.str()},
      {"head", head.str()}, {"hhea", hhea.str()},          {"hmtx", hmtx.str()},
      {"loca", loca.str()}, {"maxp", maxp.str()},          {"name", NameTable(family)},
      {"post", post.str()},
  };
  const int count = static_cast<int>(tables.size());
  const auto [power, exponent] = PowerBelow(count);
  Bytes font;
  font.U32(0x00010000);
  font.U16(count);
  // Ten tables give 128, 3 and 32 for the three search fields.
  font.U16(16 * power);
  font.U16(exponent);
  font.U16(16 * count - 16 * power);
  // Table data begins after the 12-byte header and 16 bytes per directory entry, at 172 for ten
  // tables.
  std::size_t offset = 12 + 16 * tables.size();
  std::size_t head_at = 0;
  for (const auto& [tag, table] : tables) {
    font.Tag(tag);
    font.U32(Checksum(table));
    font.U32(static_cast<std::uint32_t>(offset));
    font.U32(static_cast<std::uint32_t>(table.size()));
    if (tag == "head") head_at = offset;
    // The rounding must match PadTo4 below, or the directory would point beside the tables. A
    // table of 78 bytes is listed with length 78 but takes up 80.
    offset += (table.size() + 3) / 4 * 4;
  }
  for (const auto& [tag, table] : tables) {
    font.Append(table);
    font.PadTo4();
  }
  // The sum is taken while the adjustment field, 8 bytes into head, is still zero. Storing the
  // difference makes the whole font add up to the constant, modulo 2^32, so nothing may change
  // afterwards.
  font.PutU32At(head_at + 8, 0xB1B0AFBAu - Checksum(font.str()));
  return font.str();
}

}  // namespace qdl::tools
