// The one translation from a Win32 error to the program's codes.
//
// The program's numbering is Windows' own, so an error passes as it is,
// with these exceptions: a sharing conflict (ERROR_SHARING_VIOLATION, or
// ERROR_LOCK_VIOLATION for a range another program holds) becomes the raw
// code kSharingViolation that the waiting open of host/board_files.h tries
// again on; a path through a file (ERROR_DIRECTORY) and a server or share
// that cannot be reached (ERROR_BAD_NETPATH, ERROR_BAD_NET_NAME) are path
// not found, 3, as the board's programs know a path that is not there.
#pragma once

namespace qdl::win32 {

// error -> code of errors.h; 0 stays 0.
int ErrorCode(unsigned long error);

// The calling thread's last error as a code; a failure that left no error
// behind is a general failure, never success.
int LastErrorCode();

// The same for an operation on an open file (read, write, seek, size,
// close): a range another program has locked is access denied (5), as the
// board's programs report a sharing conflict; only opens wait.
int LastFileErrorCode();

}  // namespace qdl::win32
