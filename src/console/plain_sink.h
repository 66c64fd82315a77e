// Plain lines: the console's output on a pipe or a file (the batch case),
// and on a terminal that cannot show the screen. Each line's text and its
// line end, nothing else: clearing, windows and colours write nothing.
// Text is the code-page-437 bytes with CR LF (as a Windows console
// program writes them), control bytes as a printable stand-in
// (Cp437Printable), or UTF-8 with LF, control bytes as their glyphs: never
// raw.
#pragma once

#include <string>
#include <string_view>

#include "console/console_sink.h"

namespace qdl {

enum class LineEnds {
  kUtf8Lf,     // UTF-8, LF
  kCp437CrLf,  // the bytes, control bytes as a stand-in (cp437.h), CR LF
};

// How a long wait's status line is shown: not at all (nobody watches a
// pipe or a file), or as the current line, from its start, cut to the
// width and then erased to the line's end by ESC[K (a terminal) or by
// spaces (a terminal that takes no sequences, a Windows console).
enum class StatusLine { kNone, kErasedByEscape, kBlankedBySpaces };

class PlainLineSink final : public ConsoleSink {
 public:
  // columns: the width of the terminal or console the status line is shown
  // on (not known: 80); the line takes one less.
  explicit PlainLineSink(LineEnds ends, StatusLine status = StatusLine::kNone, int columns = 80);

  LineEnds Ends() const { return ends_; }
  // The terminal's width changed.
  void SetColumns(int columns);

  int Columns() const override { return 80; }
  int Rows() const override { return 25; }
  bool ShowsScreen() const override { return false; }
  void CellPut(const Console& model, int column, int row) override;
  int LineEnded(const Console& model) override;
  void Restore(const Console&) override {}
  int ShowStatus(const Console& model, std::string_view text) override;
  int ClearStatus(const Console& model) override;

 private:
  void Append(std::string_view cp437);
  int Flush();

  LineEnds ends_;
  StatusLine status_;
  int status_columns_;  // what a status line may take
  bool status_shown_ = false;
  std::string pending_;  // not yet written
};

}  // namespace qdl
