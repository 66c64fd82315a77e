// Error codes on the DOS and Windows numbering, as the board's programs and
// the exit status of this one carry them. Every code fits in one byte, so
// an exit status carries it unchanged.
#pragma once

#include <string>
#include <string_view>

namespace qdl {

inline constexpr int kOk = 0;
inline constexpr int kInvalidFunction = 1;   // an operation this platform does not offer
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;      // also a sharing conflict
inline constexpr int kInvalidHandle = 6;
inline constexpr int kNotEnoughMemory = 8;
inline constexpr int kWriteProtect = 19;
inline constexpr int kGeneralFailure = 31;   // any failure without a code of its own
inline constexpr int kSharingViolation = 32;  // raw platform result; see host/board_files.h
inline constexpr int kNetworkError = 59;     // a network share's answer went wrong
inline constexpr int kNetworkNameGone = 64;  // a network share is no longer there
inline constexpr int kFileExists = 80;
inline constexpr int kInvalidParameter = 87;
inline constexpr int kBrokenPipe = 109;
inline constexpr int kDiskFull = 112;
inline constexpr int kTimedOut = 121;        // a network share did not answer in time
inline constexpr int kInvalidName = 123;     // a name no file can have: it holds a NUL byte
inline constexpr int kNegativeSeek = 131;
inline constexpr int kNameTooLong = 206;
inline constexpr int kRecordNotWhole = 100;  // fewer bytes than a record remained
inline constexpr int kShortWrite = 101;      // a write stored fewer bytes than asked

// Raw platform result of a replacement (Platform::Replace and its file's
// Close): another program holds the file open so that it cannot be
// replaced now, and may let go (Windows replaces no file that is open
// without sharing its deletion). Waited on and reported as 5 above the
// platform (host/board_files.h), never an exit status: it lies beyond
// every code of the system's numbering.
inline constexpr int kHeldByAnother = 0x10000 + kSharingViolation;

// Whether a code is that of a network share that went away for a moment
// (59, 64, 121): no reason to pass a file over without a word.
bool NetworkShareLost(int code);

// What a code means, in a few words ("file not found"); nullptr for a code
// without a meaning of its own (0 and unknown codes).
const char* ErrorMeaning(int code);

// A failed file operation the program does not handle itself: the run
// ends, carrying the code and, when not empty, the file up to the one
// place that reports it (failure/failure.h: one line on the standard
// error stream, then the code as the exit code).
[[noreturn]] void FailedFileOperation(int code, std::string_view file);
// The same for a file of this system that the operator named (an output:
// the page, the document), reported as the system names it.
[[noreturn]] void FailedOutputOperation(int code, std::string_view path);

// What FailedFileOperation throws: the code as an exit status carries it
// (1 to 255; any other is 31) and the file (a board path, or for Output a
// path of this system). Whoever catches it reports it and ends the run;
// nothing on the way catches it.
struct FileOperationFailure {
  int Code;
  std::string File;
  bool Output = false;
};

}  // namespace qdl
