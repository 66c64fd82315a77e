// A display file on a console that takes cells itself (a Windows console;
// console/console_lines_sink.h): its laid-out rows written one after another
// through the console model, each as far as its last cell that is not a
// blank in light grey on black, as a terminal shows the file's lines.
#pragma once

#include <string_view>

#include "console/console.h"

namespace qdl {

// Without colour every cell is light grey on black, the codes stripped.
// 0, or the code of the console's failed write (the rows after it are not
// written).
int ShowOnConsole(Console& console, std::string_view bytes, bool colour);

}  // namespace qdl
