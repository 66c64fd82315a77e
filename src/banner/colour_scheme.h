// The colours of every banner of a run.
//
// A colour code is written byte for byte into the banner in front of the
// text it colours (by default 0x0B, "b" and two hexadecimal digits, an
// attribute byte); the banner never looks inside a code, and an empty code
// writes nothing.
#pragma once

#include "text/short_string.h"

namespace qdl {

using ColourCode = ShortString<4>;

struct ColourScheme {
  ColourCode BorderColour;
  ColourCode ValueColour;
  ColourCode MessageColour;
  ColourCode LabelColour;
  ColourCode DividerColour;
  ColourCode SystemNameColour;
  ColourCode FooterColour;
  ColourCode PopularFileColour;
  ColourCode BracketColour;
  ColourCode UploaderColour;
  ColourCode CreditColour;  // always 0x0B "b0f"
};

inline constexpr int kColourFileSlots = 10;

// The ten file slots in the order of the lines of QDLBANR.CTL.
ColourCode* FileSlot(ColourScheme& scheme, int index);

// Every slot at its default.
ColourScheme DefaultColourScheme();

// The scheme of a run: QDLBANR.CTL in the system directory when it exists
// (line i gives slot i: its first four bytes), else the defaults; a file
// that exists but cannot be opened leaves the defaults too. A footer code
// of 0x0B "b00" becomes 0x0B "b07", and the credit always has its own.
ColourScheme LoadColourScheme();

}  // namespace qdl
