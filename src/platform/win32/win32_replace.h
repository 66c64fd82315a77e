// Replacing a file whole, as banners are replaced: Platform::Replace.
//
// The new content goes to a hidden temporary file beside the old one
// ("~QDL<process>-<count>.TMP"), marked from its creation to be deleted
// when its handle closes (FileDispositionInfo), so that it goes however
// the process ends: a failure, a kill, the console window closed, the
// session ended. Close flushes its bytes to the disk (FlushFileBuffers)
// while the mark still holds, once however often it is called; then it
// takes the mark off and moves the file over the old one in one step
// (MoveFileExW with MOVEFILE_REPLACE_EXISTING), the next call; and only
// then, the new file being the banner, gives it through its handle the
// old file's hidden, system and not-indexed attributes, and always the
// archive one (a new file's are ARCHIVE alone), so that it is hidden
// until it takes the old one's place. Until the move the old file is
// untouched, and a failure at any step leaves the old file or the new one
// in the file's place, whole: a failure before the move (the flush: not
// yet on the disk) or of the move itself puts the mark back, so the
// temporary goes and the old file stays; the temporary is never deleted
// once the old file is gone (it stays until a later run finds it,
// below). Attributes that do not take after the move leave the new file
// in its place, hidden, and Close gives their code. The new file keeps
// the security descriptor it was created with (the directory's inherited
// one), not the old file's.
//
// Where the old file's deletion is refused (5: an ACL that gives writing
// but not deletion, Controlled Folder Access) or no temporary can be made
// beside it (5: a folder that takes no new files), the old file is written
// in place at Close through a handle opened with the caller's share mode,
// cut to its new length and flushed; without an old file a new one is
// made at the name at once. Where that is refused too, the result is
// kNotReplaceable (errors.h) and nothing changes.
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

// Whether ReplaceWhole would start at path, asked without making
// anything (Platform::ProbeReplace): the old file opened as ReplaceWhole
// opens it, then closed (kHeldByAnother while a holder keeps it, which the
// caller waits on as it waits on ReplaceWhole); where there is none, the
// directory must be there for the temporary. 0, or the code ReplaceWhole
// would give.
int ProbeReplace(std::string_view path, OpenMode mode);

}  // namespace qdl::win32
