// A report for the standard error stream as a file or a pipe takes it (a
// batch file's log, 2>&1): the bytes of a code page, the console's.
//
// The reports are UTF-8, and a board's names in them are the glyphs of
// code page 437: the arrow of ESC, the bullet of BEL. Windows' conversion
// would give such a glyph a look-alike ("best fit"), and the look-alike of
// a control byte's glyph is the control byte itself, which acts when the
// log is typed on a console. So nothing is converted to a look-alike: a
// character the code page lacks, and any control byte but CR and LF,
// becomes the stand-in of redirected output, the code page's inverted
// question mark (0xA8 in code page 437), or "?" where it has none.
#pragma once

#include <string>
#include <string_view>

namespace qdl::win32 {

std::string ReportInCodePage(std::string_view utf8, unsigned code_page);

}  // namespace qdl::win32
