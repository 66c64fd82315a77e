# A build without the console fonts has no web font for the pages
# (src/view/vga_webfont.h): an empty one, made in the build directory, and
# the pages draw the browser's monospace font.
set(QDL_NO_WEBFONT_SOURCE ${CMAKE_BINARY_DIR}/generated/vga_webfont_none.cc)
file(CONFIGURE OUTPUT ${QDL_NO_WEBFONT_SOURCE} CONTENT
"// Made by cmake/no_webfont.cmake: this build has no web font.
#include \"view/vga_webfont.h\"

namespace qdl {

const char kVgaWebFont[] = \"\";

}  // namespace qdl
" @ONLY)
target_sources(qdlcore PRIVATE ${QDL_NO_WEBFONT_SOURCE})
