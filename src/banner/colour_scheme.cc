/*
 * Builds a run's colours by laying the lines of an optional control file over built-in codes.
 * LoadColourScheme starts from the defaults, then has ReadSlot overwrite each slot through the
 * pointer FileSlot returns. Once the file is open, none of the ten file slots keeps its default.
 */
#include "banner/colour_scheme.h"

#include "host/file_exists.h"
#include "host/host_state.h"
#include "host/text_file.h"
#include "platform/errors.h"

namespace qdl {

namespace {

constexpr int kCodeBytes = 4;

// The literal is split because a hex escape takes every hex digit after it: joined, the "b" would
// become part of the escape.
ColourCode Code(const char* digits) { return ColourCode(std::string_view("\x0B" "b")) + digits; }

enum class LineEnd { kLine, kTextEnded };

// Reads one line into a slot: its first four bytes, CRs among them
// dropped; the rest of the line is skipped. A line cut short by 0x1A or by
// the end of the file ends the readable text.
LineEnd ReadSlot(TextFile& file, ColourCode& slot) {
  slot = ColourCode();
  int examined = 0;
  for (;;) {
    const int c = file.Next();
    if (c < 0 || c == kEndOfText) return LineEnd::kTextEnded;
    if (c == kLineFeed) return LineEnd::kLine;
    // Dropped CRs still count as examined: a line of CR and "abcd" gives "abc".
    if (examined++ < kCodeBytes && c != kCarriageReturn) slot += static_cast<char>(c);
  }
}

}  // namespace

ColourCode* FileSlot(ColourScheme& s, int index) {
  // The order here decides which file line sets which colour; index must be 0 to 9.
  ColourCode* const slots[kColourFileSlots] = {
      &s.BorderColour,     &s.ValueColour,  &s.MessageColour,     &s.LabelColour,
      &s.DividerColour,    &s.SystemNameColour, &s.FooterColour, &s.PopularFileColour,
      &s.BracketColour,    &s.UploaderColour,
  };
  return slots[index];
}

ColourScheme DefaultColourScheme() {
  ColourScheme s;
  s.BorderColour = Code("0b");
  s.ValueColour = Code("0d");
  s.MessageColour = Code("4f");
  s.LabelColour = Code("0f");
  s.DividerColour = Code("0c");
  s.SystemNameColour = Code("0e");
  s.FooterColour = Code("0a");
  s.PopularFileColour = Code("0e");
  s.BracketColour = Code("09");
  s.UploaderColour = Code("0c");
  s.CreditColour = Code("0f");
  return s;
}

ColourScheme LoadColourScheme() {
  ColourScheme scheme = DefaultColourScheme();
  const Text name = Host().SystemPath + "QDLBANR.CTL";
  if (FileExists(name)) {
    TextFile file;
    if (file.Open(name, kReadShared) == kOk) {
      bool ended = false;
      for (int i = 0; i < kColourFileSlots; ++i) {
        ColourCode& slot = *FileSlot(scheme, i);
        if (ended) {
          // A short file empties the remaining slots, so they write no code at all.
          slot = ColourCode();
        } else {
          ended = ReadSlot(file, slot) == LineEnd::kTextEnded;
        }
      }
      file.Close();
    }
  }
  if (scheme.FooterColour == Code("00")) scheme.FooterColour = Code("07");
  scheme.CreditColour = Code("0f");
  return scheme;
}

}  // namespace qdl
