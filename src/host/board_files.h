// Opening, creating and closing the board's files as the rest of the
// program sees them: the one place where a platform's result becomes the
// code the run reports.
//
// The platform's raw operations tell a sharing conflict (another open's
// share mode refuses this one: kSharingViolation) apart from a refusal that
// waiting cannot cure (kAccessDenied: no permission, a directory). Above
// this file both are code 5, access denied, as the board's programs know
// them; only the waiting open below treats them differently.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "failure/run_reports.h"
#include "platform/platform.h"

namespace qdl {

// How long a waiting open keeps trying before it gives up with code 5.
inline constexpr int kShareWaitLimitMs = 10 * 60 * 1000;
// How often a banner that another program holds is tried again.
inline constexpr int kHeldReplaceIntervalMs = 250;

enum class OpenKind { kRead, kAppend };

// One attempt.
int OpenFile(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file,
             OpenKind kind = OpenKind::kRead);

// Tries again every interval_ms while a sharing conflict refuses the open,
// for at most kShareWaitLimitMs, the wait's status line going to the
// reports (RunReports::WaitStatus) once a second; then, or at once for any
// other failure, returns the failure's code (5 for both kinds of refusal).
// Every wait below tells the reports so.
int OpenFileWaiting(std::string_view path, OpenMode mode, int interval_ms, RunReports& reports,
                    std::unique_ptr<OsFile>* file, OpenKind kind = OpenKind::kRead);

// Platform::Create and Platform::Replace, reporting as the opens above
// do. (Not CreateFile or ReplaceFile: windows.h makes those names macros.)
int MakeFile(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file);
// A file that another program holds open so that it cannot be replaced
// (kHeldByAnother, which only Windows gives) is tried again every
// kHeldReplaceIntervalMs, with the status line, for at most
// kShareWaitLimitMs; still held then, the result is 5 and *held (when
// given) is set, which no other failure sets.
int ReplaceWhole(std::string_view path, OpenMode mode, RunReports& reports, std::unique_ptr<OsFile>* file,
                 bool* held = nullptr);
// What ReplaceWhole would give, asked without making or writing anything
// (Platform::ProbeReplace), a holder waited on as ReplaceWhole waits.
int ProbeReplaceWhole(std::string_view path, OpenMode mode, RunReports& reports, bool* held = nullptr);

// Closes and drops the file, reporting as the opens above do: a
// replacement that another program's hold keeps from taking the old
// file's place is 5, like an open that a share mode refuses.
int CloseFile(std::unique_ptr<OsFile>& file);

// The same for the file of ReplaceWhole at path, whose Close puts it in
// the old file's place: while another program's hold keeps it from there
// (kHeldByAnother), Close is tried again as ReplaceWhole tries; still
// held then, the new file is dropped, the old one stays, and the result
// is 5.
int CloseReplacement(std::unique_ptr<OsFile>& file, std::string_view path, RunReports& reports);

// The status line of a wait: which file, how long so far, and that the
// wait ends by itself; at most 79 columns, the path shortened at its
// start when it is long.
std::string WaitStatusText(std::string_view path, int waited_ms);

}  // namespace qdl
