// What a screen says, as a short text for those who cannot see it (a
// screen reader reads it in the drawing's place): the text of its rows
// without the box drawing, the shades and the blocks, each row's fields
// (text between runs of blanks) joined by ", ", the rows by ". ".
#pragma once

#include <string>
#include <vector>

#include "view/screen_layout.h"

namespace qdl {

// UTF-8; empty for a screen with no text.
std::string ScreenText(const std::vector<ScreenRow>& rows);

}  // namespace qdl
