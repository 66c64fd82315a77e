#include "console/console_lines_sink.h"

#include "console/console.h"
#include "platform/errors.h"

namespace qdl {

int ConsoleLinesSink::LineBegins(const Console& model) {
  row_ = model.CursorRow();
  extent_ = 0;
  return kOk;
}

void ConsoleLinesSink::CellPut(const Console&, int column, int row) {
  row_ = row;
  extent_ = column;
}

// A row as far as it was written; an empty line is an empty line.
void ConsoleLinesSink::RowEnds(const Console& model) {
  const int code = surface_.PutLine(extent_ > 0 ? model.CellsAt(1, row_) : nullptr, extent_);
  if (code != kOk && failure_ == kOk) failure_ = code;
  extent_ = 0;
}

int ConsoleLinesSink::LineEnded(const Console&) {
  const int code = failure_;
  failure_ = kOk;
  return code;
}

void ConsoleLinesSink::Restore(const Console&) { surface_.Restore(0); }

}  // namespace qdl
