/*
 * Keeps one console and the sink it draws on for the whole run, and forwards the free functions to
 * it. The first call of any of them builds the pair if InitConsole has not. Result codes from
 * operations that can write pass through Written, which turns a failure into the end of the run.
 */
#include "console/run_console.h"

#include <utility>

#include "console/console_output.h"
#include "platform/errors.h"
#include "platform/platform.h"

namespace qdl {

namespace {

// Declared before g_console so that at exit the console is destroyed first, while its sink still
// exists.
std::unique_ptr<ConsoleSink> g_sink;
std::unique_ptr<Console> g_console;  // on g_sink

void Written(int code) {
  if (code != kOk) FailedFileOperation(code, "standard output");
}

}  // namespace

void InitConsole() {
  Os().TakeConsoleInput();
  InitConsole(RunConsoleSink());
}

void InitConsole(std::unique_ptr<ConsoleSink> sink) {
  // The old console goes before its sink is replaced; otherwise it would briefly refer to a
  // destroyed sink.
  g_console.reset();
  g_sink = std::move(sink);
  g_console = std::make_unique<Console>(*g_sink);
}

Console& TheConsole() {
  if (!g_console) InitConsole();
  return *g_console;
}

int CurrentTextMode() { return TheConsole().CurrentTextMode(); }
void SetTextMode(int code) { Written(TheConsole().SetTextMode(code)); }
void ClearScreen() { Written(TheConsole().ClearScreen()); }
void SetWindow(int x1, int y1, int x2, int y2) { TheConsole().SetWindow(x1, y1, x2, y2); }
void WriteLine(std::string_view text) { Written(TheConsole().WriteLine(text)); }
void SetTextColour(int colour) { TheConsole().SetTextColour(colour); }
std::uint8_t TextAttribute() { return TheConsole().TextAttribute(); }
void SetTextAttribute(std::uint8_t attribute) { TheConsole().SetTextAttribute(attribute); }
void ShowStatus(std::string_view text) { Written(TheConsole().ShowStatus(text)); }
void ClearStatus() { Written(TheConsole().ClearStatus()); }

}  // namespace qdl
