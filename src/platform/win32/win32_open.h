// Board paths as Windows takes them, and the one open of the backend's
// file handles with a DOS share mode (CreateFileW, through Calls(),
// win32_calls.h).
//
// The board's paths are code-page-437 bytes, as its DOS programs wrote
// them; they reach Windows as Unicode (the wide calls), whatever the
// system's ANSI code page, so a name with a byte from 0x80 names the file
// the board means. A long path takes the \\?\ form, which lifts MAX_PATH.
//
// The open mode's access becomes the handle's (GENERIC_READ, GENERIC_WRITE
// or both) and its share bits the real share mode: FILE_SHARE_READ unless
// the mode denies reading, FILE_SHARE_WRITE unless it denies writing, so
// Windows itself refuses an open that another program's share mode
// excludes (code 32, raw).
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace qdl::win32 {

// Code-page-437 bytes as Unicode, and back (a character that code page 437
// lacks becomes '?', never a look-alike: it names no file the board has).
std::wstring WideFromCp437(std::string_view text);
std::string Cp437FromWide(std::wstring_view text);

// A path made full (GetFullPathNameW), of any length; 0 or a code.
int FullWidePath(const std::wstring& path, std::wstring* full);

// A full path in the long form (\\?\ before it) when it is long, as it
// is otherwise.
std::wstring LongForm(std::wstring full);

// A board path as the wide Win32 calls take it: full, and in the long
// form when it is long. 0; 123 for a path holding a NUL byte (it names no
// file and never reaches the OS, which would take the path up to the
// NUL); or the code of a failed expansion. An empty path stays empty.
int SystemName(std::string_view path, std::wstring* name);

enum class Disposition {
  kExisting,     // OPEN_EXISTING
  kOpenOrMake,   // OPEN_ALWAYS
  kNew,          // CREATE_NEW
};

struct HandleRequest {
  OpenMode mode = kReadShared;
  bool write = false;   // write access whatever the mode's
  Disposition disposition = Disposition::kExisting;
  bool hidden = false;  // a new file is made hidden
  // A link or other reparse point is opened itself, never what it points
  // at (FILE_FLAG_OPEN_REPARSE_POINT).
  bool entry_itself = false;
  // DELETE access, and deletion shared with others (a file that is to be
  // renamed or removed while it is open).
  bool deletable = false;
};

// 0 and *handle set, or a code and *handle null.
int OpenHandle(const std::wstring& name, const HandleRequest& request, void** handle);

}  // namespace qdl::win32
