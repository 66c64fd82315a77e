#include "console/console_lines_sink.h"

#include "console/console.h"
#include "console/plain_sink.h"
#include "failure/failure.h"
#include "platform/errors.h"
#include "platform/platform.h"

namespace qdl {

void ConsoleLinesSink::LineBegins(const Console& model) {
  row_ = model.CursorRow();
  extent_ = 0;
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

// The first failure ends the run.
void ConsoleLinesSink::LineEnded(const Console&) {
  const int code = failure_;
  failure_ = kOk;
  if (code != kOk) FailedFileOperation(code, "standard output");
}

void ConsoleLinesSink::Restore(const Console&) { surface_.Restore(0); }

std::unique_ptr<ConsoleSink> ViewerSink(ConsoleSurface& surface) {
  if (ShowsWholeScreen(surface.Columns(), surface.Rows())) return std::make_unique<ConsoleLinesSink>(surface);
  return std::make_unique<PlainLineSink>(LineEnds::kCp437CrLf);
}

}  // namespace qdl
