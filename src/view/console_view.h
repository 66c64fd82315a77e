// A display file on a console that takes cells itself (a Windows console;
// surface_sink.h): its laid-out rows written one after another through the
// console model, which scrolls its window as they go by.
#pragma once

#include <string_view>

#include "platform/console.h"

namespace qdl {

// Without colour every cell is light grey on black, the codes stripped.
void ShowOnConsole(Console& console, std::string_view bytes, bool colour);

}  // namespace qdl
