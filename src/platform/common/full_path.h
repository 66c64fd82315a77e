// Full-path expansion, lexical only: nothing is looked up on disk.
#pragma once

#include <string>
#include <string_view>

namespace qdl {

// A relative path is joined to cwd with "/"; a path starting with a
// separator or with a drive ("X:") is already absolute. Then "." and ".."
// components are dropped and resolved against the component before them
// (never above the root); every separator kept stays as written, so
// "BBS\" in /tmp/x gives "/tmp/x/BBS\".
std::string ExpandFullPath(std::string_view path, std::string_view cwd);

}  // namespace qdl
