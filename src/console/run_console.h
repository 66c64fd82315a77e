// The console of the run: the console model (console/console.h) on the
// sink picked for standard output (console/console_output.h), made once
// before the program's first step, and its operations as the program
// names them. A failed write of the console is a failed file operation on
// "standard output": it ends the run with the write's code.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "console/console.h"
#include "console/console_sink.h"

namespace qdl {

// Takes the console's input for the run (Platform::TakeConsoleInput) and
// makes the console on the sink picked for standard output.
void InitConsole();
// The console on a sink of the caller's (tests).
void InitConsole(std::unique_ptr<ConsoleSink> sink);
// The console of the run (made by InitConsole() on first use).
Console& TheConsole();

int CurrentTextMode();
void SetTextMode(int code);
void ClearScreen();
void SetWindow(int x1, int y1, int x2, int y2);
void WriteLine(std::string_view text);
void SetTextColour(int colour);
std::uint8_t TextAttribute();
void SetTextAttribute(std::uint8_t attribute);

// While a file is waited on: the status line of the console of the run.
void ShowStatus(std::string_view text);
void ClearStatus();

}  // namespace qdl
