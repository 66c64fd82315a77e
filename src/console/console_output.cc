/*
 * Turns what the platform says of standard output into one sink. RunConsoleSink asks in a fixed
 * order: a surface for cells, then whether the output is a terminal, then its size and TERM; the
 * first answer that settles the choice returns. ViewerSink decides from the surface's size alone.
 */
#include "console/console_output.h"

#include <string>
#include <string_view>

#include "console/console_lines_sink.h"
#include "console/ecma48.h"
#include "console/plain_sink.h"
#include "console/surface_sink.h"
#include "console/terminal_sink.h"
#include "platform/platform.h"
#include "platform/system.h"

namespace qdl {

namespace {

constexpr LineEnds kSystemLines = kSystemLinesAreCp437 ? LineEnds::kCp437CrLf : LineEnds::kUtf8Lf;

// A terminal of this kind takes control sequences.
bool TakesSequences(std::string_view term) { return !term.empty() && term != "dumb"; }

}  // namespace

std::unique_ptr<ConsoleSink> RunConsoleSink() {
  const bool colour = Os().Environment("NO_COLOR").empty();
  if (ConsoleSurface* surface = Os().CellSurface()) {
    if (ShowsWholeScreen(surface->Columns(), surface->Rows())) {
      return std::make_unique<SurfaceSink>(*surface, colour);
    }
    return std::make_unique<PlainLineSink>(kSystemLines, StatusLine::kBlankedBySpaces, surface->Columns());
  }
  if (!Os().OutputIsTerminal()) return std::make_unique<PlainLineSink>(kSystemLines);
  // These stand when the terminal reports no size: 80 by 25 still counts as the whole screen, so
  // such a terminal gets the drawn one.
  int columns = 80;
  int rows = 25;
  Os().TerminalSize(&columns, &rows);
  TerminalEvents* events = nullptr;
  // events stays null for a TERM without control sequences as well as for a failed watch, so both
  // end in the same plain lines.
  if (TakesSequences(Os().Environment("TERM"))) events = Os().WatchTerminal(kRestoreHead, kRestoreTail);
  // A terminal whose signals cannot be watched could not follow the screen.
  if (events == nullptr) {
    return std::make_unique<PlainLineSink>(kSystemLines, StatusLine::kBlankedBySpaces, columns);
  }
  return std::make_unique<TerminalSink>(*events, columns, rows, ShowsWholeScreen(columns, rows), colour);
}

std::unique_ptr<ConsoleSink> ViewerSink(ConsoleSurface& surface) {
  if (ShowsWholeScreen(surface.Columns(), surface.Rows())) return std::make_unique<ConsoleLinesSink>(surface);
  return std::make_unique<PlainLineSink>(LineEnds::kCp437CrLf);
}

}  // namespace qdl
