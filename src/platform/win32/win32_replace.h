// Replacing a file whole, as banners are replaced: Platform::Replace.
//
// The new content goes to a hidden temporary file beside the old one
// ("~QDL<process>-<count>.TMP"), marked from its creation to be deleted
// when its handle closes (FileDispositionInfo), so that it goes however
// the process ends: a failure, a kill, the console window closed, the
// session ended. Close gives it the old file's attributes (a new file's
// when there was none) through its handle, takes the mark off and moves
// it over the old file in one step (MoveFileExW with
// MOVEFILE_REPLACE_EXISTING). Until then the old file is untouched, and a
// failure at any step leaves the old file or the new one in the file's
// place, whole: a failure before the move (the attributes among them: the
// new file would still be hidden) puts the mark back, so the temporary
// goes and the old file stays; the temporary is never deleted once the old
// file is gone. The new file keeps the security descriptor it was created
// with (the directory's inherited one), not the old file's.
//
// A link or other reparse point in the file's place is opened and probed
// as itself (FILE_FLAG_OPEN_REPARSE_POINT), and the move replaces the
// entry: what it points at is never written, moved or deleted.
//
// Windows cannot replace a file that another program holds open. Replace
// finds a holder of the old file that shares no deletion before anything
// is written, and the move meets any holder of the old file and any of the
// new one (a virus scanner or an indexer that opens a file just written):
// both wait for such a holder for kHolderWaitMs, then give up with the raw
// sharing code kSharingViolation, as an open refused by a share mode does.
// Replace then fails and the caller passes the file over; Close keeps the
// old file and removes the temporary. Any other failure is its own code.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace qdl::win32 {

// How long, and how often, a holder of the old file or the new one is
// waited on.
inline constexpr int kHolderWaitMs = 3000;
inline constexpr int kHolderIntervalMs = 250;

// The calls of the swap that another program can make fail, so that tests
// can fail them too. Each returns 0 or a code.
class SwapCalls {
 public:
  virtual ~SwapCalls() = default;
  // The attributes of the open file (FileBasicInfo).
  virtual int SetAttributes(void* file, unsigned long attributes);
  // Whether the open file goes when its handle closes (FileDispositionInfo).
  virtual int DeleteOnClose(void* file, bool remove);
  // MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING).
  virtual int Move(const std::wstring& from, const std::wstring& to);
  virtual void Pause(int milliseconds);
};

// The system's own calls.
SwapCalls& SystemSwapCalls();

int ReplaceWhole(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file,
                 SwapCalls& calls = SystemSwapCalls());

// Whether ReplaceWhole would start at path, asked without making
// anything (Platform::ProbeReplace): the old file opened as ReplaceWhole
// opens it (a holder waited on as long), then closed; where there is
// none, the directory must be there for the temporary. 0, or the code
// ReplaceWhole would give.
int ProbeReplace(std::string_view path, OpenMode mode, SwapCalls& calls = SystemSwapCalls());

}  // namespace qdl::win32
