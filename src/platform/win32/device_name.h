// The names that Windows takes for a device wherever they stand: NUL,
// CON, PRN, AUX, COM1 to COM9 and LPT1 to LPT9 (also with the superscript
// digits one to three), CONIN$ and CONOUT$, in either case, with or
// without an extension ("nul.html"), blanks before the extension ignored.
#pragma once

#include <string_view>

namespace qdl::win32 {

// Whether the last component of a path (in the ANSI code page) names a
// device.
bool IsDeviceName(std::string_view leaf);

}  // namespace qdl::win32
