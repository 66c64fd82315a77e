// Replacing a file whole, as banners are replaced: Platform::Replace.
//
// The new content goes to a hidden temporary file beside the old one
// ("~QDL<process>-<count>.TMP"), marked from its creation to be deleted
// when its handle closes (FileDispositionInfo), so that it goes however
// the process ends: a failure, a kill, the console window closed, the
// session ended. Close gives it the old file's attributes (a new file's
// when there was none) through its handle and flushes its bytes to the
// disk (FlushFileBuffers), both while the mark still holds; then it takes
// the mark off and moves the file over the old one in one step
// (MoveFileExW with MOVEFILE_REPLACE_EXISTING), the next call. Until then
// the old file is untouched, and a failure at any step leaves the old
// file or the new one in the file's place, whole: a failure before the
// move (the attributes or the flush among them: the new file would still
// be hidden, or not yet on the disk) or of the move itself puts the mark
// back, so the temporary goes and the old file stays; the temporary is
// never deleted once the old file is gone (it stays until a later run
// finds it, below). The new file keeps the
// security descriptor it was created with (the directory's inherited
// one), not the old file's.
//
// A process killed between the mark's removal and the move leaves its
// temporary, visible, beside the old file. A live writer holds its
// temporary open from its making to its move, sharing nothing but its
// deletion, so a temporary that opens with no sharing at all is nobody's:
// the first replacement in a directory removes every such one it finds
// there, once a run.
//
// A link or other reparse point in the file's place is opened and probed
// as itself (FILE_FLAG_OPEN_REPARSE_POINT), and the move replaces the
// entry: what it points at is never written, moved or deleted.
//
// Windows cannot replace a file that another program holds open. Replace
// finds a holder of the old file that shares no deletion (or denies this
// open) before anything is written, and the move meets any holder of the
// old file and any of the new one (a virus scanner or an indexer that
// opens a file just written): both then fail at once with
// kHeldByAnother, which the caller waits on (host/board_files.h). After
// such a Close the new file is as it was, marked again, and Close may be
// called again; dropped, it goes and the old file stays. Any other
// failure is its own code.
#pragma once

#include <memory>
#include <string_view>

#include "platform/platform.h"

namespace qdl::win32 {

int ReplaceWhole(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file);

}  // namespace qdl::win32
