/*
 * Gathers bytes in pending_ and sends them in one write per line or status change. CellPut
 * converts and adds characters, and LineEnded adds the line end and flushes. Status lines pass
 * through the same buffer, and status_shown_ tells ClearStatus whether there is one to wipe.
 */
#include "console/plain_sink.h"

#include <algorithm>

#include "console/console.h"
#include "console/cp437.h"
#include "console/ecma48.h"
#include "platform/errors.h"
#include "platform/platform.h"

namespace qdl {

// One column is left free, as a full row could wrap and put '\r' on the wrong row: 100 gives 99,
// an unknown width 79.
PlainLineSink::PlainLineSink(LineEnds ends, StatusLine status, int columns)
    : ends_(ends), status_(status), status_columns_(ScreenSide(columns, 80) - 1) {}

void PlainLineSink::SetColumns(int columns) { status_columns_ = ScreenSide(columns, 80) - 1; }

void PlainLineSink::CellPut(const Console& model, int column, int row) {
  const char c = static_cast<char>(model.Cell(column, row).Char);
  Append(std::string_view(&c, 1));
}

int PlainLineSink::LineEnded(const Console&) {
  pending_ += ends_ == LineEnds::kCp437CrLf ? "\r\n" : "\n";
  return Flush();
}

int PlainLineSink::ShowStatus(const Console&, std::string_view text) {
  if (status_ == StatusLine::kNone) return kOk;
  const auto width = static_cast<std::size_t>(std::max(status_columns_, 0));
  // Cut before the conversion, while one byte is still one column.
  const std::string_view shown = text.substr(0, width);
  pending_ += '\r';
  Append(shown);
  if (status_ == StatusLine::kErasedByEscape) {
    pending_ += kEraseLineEnd;
  } else {
    // Blanks what a longer status line left behind.
    pending_.append(width - shown.size(), ' ');
  }
  status_shown_ = true;
  return Flush();
}

int PlainLineSink::ClearStatus(const Console&) {
  if (!status_shown_) return kOk;
  status_shown_ = false;
  if (status_ == StatusLine::kErasedByEscape) {
    pending_ += '\r';
    pending_ += kEraseLineEnd;
  } else {
    pending_ += '\r';
    pending_.append(static_cast<std::size_t>(std::max(status_columns_, 0)), ' ');
    pending_ += '\r';
  }
  return Flush();
}

void PlainLineSink::Append(std::string_view cp437) {
  if (ends_ == LineEnds::kCp437CrLf) {
    for (const char c : cp437) pending_ += static_cast<char>(Cp437Printable(static_cast<std::uint8_t>(c)));
    return;
  }
  for (const char c : cp437) AppendCp437AsUtf8(pending_, static_cast<std::uint8_t>(c));
}

int PlainLineSink::Flush() {
  if (pending_.empty()) return kOk;
  const int code = Os().WriteOutput(pending_);
  // Dropped after a failed write too, so lost bytes do not reappear before the next line.
  pending_.clear();
  return code;
}

}  // namespace qdl
