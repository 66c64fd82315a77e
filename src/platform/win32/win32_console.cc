#include "platform/win32/win32_console.h"

#include <algorithm>
#include <atomic>

#include "platform/errors.h"
#include "platform/win32/win32_error.h"

namespace qdl::win32 {

namespace {

constexpr int kMaxCells = 256;  // the model's rows are at most 255 cells
constexpr UINT kCodePage437 = 437;

// The console the control handler gives back, while one is taken.
std::atomic<const Win32Console*> g_taken{nullptr};

// The board's attribute byte is the console's: bits 0 to 3 the
// foreground, 4 to 6 the background. Bit 7 is blink on the board and a
// bright background on the console: not shown, as on a terminal.
WORD AttributeOf(std::uint8_t attribute) { return static_cast<WORD>(attribute & 0x7F); }

int Result(BOOL ok) { return ok != 0 ? kOk : LastErrorCode(); }

}  // namespace

std::unique_ptr<Win32Console> Win32Console::Open(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (output == nullptr || output == INVALID_HANDLE_VALUE ||
      GetConsoleScreenBufferInfo(output, &info) == 0) {
    return nullptr;
  }
  return std::unique_ptr<Win32Console>(new Win32Console(output, info));
}

Win32Console::Win32Console(HANDLE output, const CONSOLE_SCREEN_BUFFER_INFO& info)
    : output_(output),
      code_page_(GetConsoleOutputCP()),
      attributes_(info.wAttributes),
      origin_{info.srWindow.Left, info.srWindow.Top},
      columns_(info.srWindow.Right - info.srWindow.Left + 1),
      rows_(info.srWindow.Bottom - info.srWindow.Top + 1) {
  SetConsoleOutputCP(kCodePage437);
  g_taken = this;
  SetConsoleCtrlHandler(OnControlEvent, TRUE);
}

Win32Console::~Win32Console() {
  SetConsoleCtrlHandler(OnControlEvent, FALSE);
  g_taken = nullptr;
  GiveBack();
}

COORD Win32Console::At(int column, int row) const {
  return COORD{static_cast<SHORT>(origin_.X + column - 1), static_cast<SHORT>(origin_.Y + row - 1)};
}

int Win32Console::PutCells(int column, int row, const ConsoleCell* cells, int count) {
  if (count <= 0) return kOk;
  CHAR_INFO chars[kMaxCells];
  count = std::min(count, kMaxCells);
  for (int i = 0; i < count; ++i) {
    chars[i].Char.AsciiChar = static_cast<CHAR>(cells[i].Char);
    chars[i].Attributes = AttributeOf(cells[i].Attribute);
  }
  const COORD first = At(column, row);
  SMALL_RECT region{first.X, first.Y, static_cast<SHORT>(first.X + count - 1), first.Y};
  return Result(WriteConsoleOutputA(output_, chars, COORD{static_cast<SHORT>(count), 1}, COORD{0, 0},
                                    &region));
}

int Win32Console::Fill(const ConsoleWindow& area, ConsoleCell cell) {
  const int columns = area.X2 - area.X1 + 1;
  const auto width = static_cast<DWORD>(columns);
  for (int row = area.Y1; row <= area.Y2; ++row) {
    DWORD done = 0;
    const COORD from = At(area.X1, row);
    if (FillConsoleOutputCharacterA(output_, static_cast<CHAR>(cell.Char), width, from, &done) == 0 ||
        FillConsoleOutputAttribute(output_, AttributeOf(cell.Attribute), width, from, &done) == 0) {
      return LastErrorCode();
    }
  }
  return kOk;
}

// The rows below the top one move up onto it, within the rectangle; the
// bottom row they leave takes the fill.
int Win32Console::ScrollUp(const ConsoleWindow& area, ConsoleCell fill) {
  if (area.Y1 == area.Y2) return Fill(area, fill);
  const COORD top_left = At(area.X1, area.Y1);
  const COORD bottom_right = At(area.X2, area.Y2);
  const SMALL_RECT moved{top_left.X, static_cast<SHORT>(top_left.Y + 1), bottom_right.X,
                         bottom_right.Y};
  const SMALL_RECT clip{top_left.X, top_left.Y, bottom_right.X, bottom_right.Y};
  CHAR_INFO blank;
  blank.Char.AsciiChar = static_cast<CHAR>(fill.Char);
  blank.Attributes = AttributeOf(fill.Attribute);
  return Result(ScrollConsoleScreenBufferA(output_, &moved, &clip, top_left, &blank));
}

int Win32Console::SetCursor(int column, int row) {
  return Result(SetConsoleCursorPosition(output_, At(column, row)));
}

int Win32Console::PutLine(const ConsoleCell* cells, int count) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(output_, &info) == 0) return LastErrorCode();
  if (info.dwCursorPosition.X != 0) {
    const int code = LineEnd();
    if (code != kOk) return code;
    if (GetConsoleScreenBufferInfo(output_, &info) == 0) return LastErrorCode();
  }
  const SHORT width = info.dwSize.X;
  line_.resize(static_cast<std::size_t>(std::max<SHORT>(width, 1)));
  for (int i = 0; i < width; ++i) {
    CHAR_INFO& cell = line_[static_cast<std::size_t>(i)];
    cell.Char.AsciiChar = i < count ? static_cast<CHAR>(cells[i].Char) : ' ';
    cell.Attributes = i < count ? AttributeOf(cells[i].Attribute) : attributes_;
  }
  const SHORT row = info.dwCursorPosition.Y;
  SMALL_RECT region{0, row, static_cast<SHORT>(width - 1), row};
  if (WriteConsoleOutputA(output_, line_.data(), COORD{width, 1}, COORD{0, 0}, &region) == 0) {
    return LastErrorCode();
  }
  return LineEnd();
}

// The console's own line end: at the buffer's bottom it scrolls the
// buffer, and the window follows the cursor.
int Win32Console::LineEnd() {
  DWORD written = 0;
  return Result(WriteConsoleA(output_, "\r\n", 2, &written, nullptr));
}

void Win32Console::Restore(int row) {
  if (row > 0) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    const COORD at = At(1, row);
    if (GetConsoleScreenBufferInfo(output_, &info) != 0 && at.Y >= info.dwSize.Y) {
      // Below the buffer's last row: a line end there makes the row.
      SetConsoleCursorPosition(output_, COORD{at.X, static_cast<SHORT>(info.dwSize.Y - 1)});
      DWORD written = 0;
      WriteConsoleA(output_, "\n", 1, &written, nullptr);
    } else {
      SetConsoleCursorPosition(output_, at);
    }
  }
  GiveBack();
}

void Win32Console::GiveBack() const {
  SetConsoleTextAttribute(output_, attributes_);
  SetConsoleOutputCP(code_page_);
}

// Runs on a thread of its own. Returns FALSE, so that the next handler
// (the interrupt keys' once they are ignored, else the default one that
// ends the process) still has the event.
BOOL WINAPI Win32Console::OnControlEvent(DWORD) {
  if (const Win32Console* taken = g_taken.load()) taken->GiveBack();
  return FALSE;
}

}  // namespace qdl::win32
