// The ECMA-48 control sequences the program writes to a terminal: cursor
// position, scroll region, erase, and SGR colours for an attribute byte.
//
// The restore sequence leaves a terminal usable: "ESC[r ESC[0m ESC[<row>;1H"
// (the scroll region and colours reset, the cursor at the start of the
// row). The terminal output (terminal_sink.h) writes it when the run ends;
// the platform is handed its bytes around the row when the terminal is
// watched (Platform::WatchTerminal), for a signal that ends or stops the
// process.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qdl {

// The cursor home and the whole display erased (with the current
// background, by back colour erase).
inline constexpr std::string_view kEraseDisplay = "\x1b[H\x1b[2J";
// The rest of the cursor's line erased.
inline constexpr std::string_view kEraseLineEnd = "\x1b[K";

// The restore sequence: its bytes before the row and after it.
inline constexpr std::string_view kRestoreHead = "\x1b[r\x1b[0m\x1b[";
inline constexpr std::string_view kRestoreTail = ";1H";
// The restore sequence for row (a row below 1 counts as 0).
void AppendRestoreSequence(std::string& out, int row);

void AppendCursorPosition(std::string& out, int column, int row);
// Rows top to bottom scroll; "ESC[r" (the whole screen) is the restore
// sequence's.
void AppendScrollRegion(std::string& out, int top, int bottom);
// The SGR sequence for an attribute byte: foreground from the low four
// bits (8 to 15 bright), background from bits 4 to 6, blink not shown.
void AppendSgr(std::string& out, std::uint8_t attribute);
std::string AttributeSgr(std::uint8_t attribute);

}  // namespace qdl
