// Replacing a file whole, as banners are replaced: Platform::Replace.
//
// The new content goes to a hidden temporary file beside the old one
// ("~QDL<process>-<count>.TMP"); its Close swaps it into the old file's
// place with ReplaceFileA (full paths: relative ones fail with 267 under
// wine), or MoveFileExA(MOVEFILE_REPLACE_EXISTING) when there is no old
// file, and gives it the old file's attributes.
//
// Windows cannot replace a file that another program holds open without
// sharing deletion, or with a share mode that excludes this open. Replace
// finds that out before anything is written: it tries again a few times
// over about a second, then fails with the raw sharing code
// kSharingViolation (as an open refused by a share mode does), so that the
// caller passes the file over and the old one stays. A holder that comes
// between Replace and Close makes the swap wait as long; then the old file
// is kept, the temporary removed and Close fails with kSharingViolation.
// Any other failure of the swap is its own code.
#pragma once

#include <memory>
#include <string_view>

#include "platform/platform.h"

namespace qdl::win32 {

// How often and how far apart a held old file is tried.
inline constexpr int kSwapAttempts = 5;
inline constexpr int kSwapIntervalMs = 250;

int ReplaceWhole(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file);

}  // namespace qdl::win32
