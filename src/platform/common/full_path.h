// Full-path expansion, lexical only: nothing is looked up on disk.
#pragma once

#include <string_view>

#include "text/short_string.h"

namespace qdl {

// A relative path is joined to cwd with "/"; a path starting with a
// separator or with a drive ("X:") is already absolute. Then "." and ".."
// components are dropped and resolved against the component before them
// (never above the root); every separator kept stays as written, so
// "BBS\" in /tmp/x gives "/tmp/x/BBS\". False when the result would be
// longer than 255 bytes.
bool ExpandFullPath(std::string_view path, std::string_view cwd, Text* full);

}  // namespace qdl
