// A build without the console fonts has no web font (vga_webfont.h).
#include "view/vga_webfont.h"

namespace qdl {

const char kVgaWebFont[] = "";

}  // namespace qdl
