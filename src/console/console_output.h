// Where the console is shown: the one place that picks the sink for what
// standard output is, from what the platform says of it (a console that
// takes cells, a terminal, its size, TERM).
#pragma once

#include <memory>

#include "console/console_sink.h"
#include "platform/console_surface.h"

namespace qdl {

// The run's output:
//   - a console that takes cells (a Windows console) of at least 80 by
//     25: the screen drawn on it (surface_sink.h); a smaller one, which is
//     never made larger: plain lines, the status line blanked with spaces;
//   - a pipe or a file: plain lines, no status line;
//   - a terminal whose TERM is dumb, empty or unset, which takes no control
//     sequences: plain lines, the status line blanked with spaces;
//   - any other terminal: the screen as ECMA-48 sequences
//     (terminal_sink.h; plain lines while it is smaller than 80 by 25),
//     following its stops and resizes: its signals are watched from here
//     on, with the restore sequence (ecma48.h).
// Plain lines are the system's (kSystemLinesAreCp437): code page 437 with
// CR LF on Windows, UTF-8 with LF elsewhere. NO_COLOR set and not empty
// draws the screen without its colours, as the other tools around it do.
std::unique_ptr<ConsoleSink> RunConsoleSink();

// The viewer's output on a console that takes cells: its lines in their
// colours on a console of at least 80 by 25 (console_lines_sink.h);
// plain lines (code page 437, CR LF) on a smaller one, which is never
// made larger.
std::unique_ptr<ConsoleSink> ViewerSink(ConsoleSurface& surface);

}  // namespace qdl
