#include "platform/win32/report_text.h"

#include <windows.h>

namespace qdl::win32 {

namespace {

std::wstring WideFromUtf8(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  std::wstring wide(utf8.size(), L'\0');
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), size);
  wide.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return wide;
}

// The code page's bytes of wide, nothing given a look-alike; a character
// the code page lacks becomes stand_in (one byte), or the code page's own
// default where stand_in is empty. UTF-8 and the other code pages that
// take no such flags hold every character and convert as they are.
std::string Convert(UINT code_page, std::wstring_view wide, const std::string& stand_in) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const char* fallback = stand_in.size() == 1 ? stand_in.c_str() : nullptr;
  DWORD flags = WC_NO_BEST_FIT_CHARS;
  int n = WideCharToMultiByte(code_page, flags, wide.data(), size, nullptr, 0, fallback, nullptr);
  if (n <= 0) {
    flags = 0;
    fallback = nullptr;
    n = WideCharToMultiByte(code_page, flags, wide.data(), size, nullptr, 0, nullptr, nullptr);
  }
  if (n <= 0) return {};
  std::string bytes(static_cast<std::size_t>(n), '\0');
  n = WideCharToMultiByte(code_page, flags, wide.data(), size, bytes.data(), n, fallback, nullptr);
  bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return bytes;
}

// The inverted question mark in the code page, where it holds it as
// itself; "?" otherwise.
std::string StandIn(UINT code_page) {
  constexpr wchar_t kInvertedQuestionMark[] = L"\u00BF";
  const std::string bytes = Convert(code_page, kInvertedQuestionMark, "");
  if (bytes.empty()) return "?";
  wchar_t back[4] = {};
  const int n = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(),
                                    static_cast<int>(bytes.size()), back, 4);
  return n == 1 && back[0] == kInvertedQuestionMark[0] ? bytes : "?";
}

}  // namespace

std::string ReportInCodePage(std::string_view utf8, unsigned code_page) {
  const std::string stand_in = StandIn(code_page);
  const std::string converted = Convert(code_page, WideFromUtf8(utf8), stand_in);
  // A control byte never stands in a lead or trail byte of the code pages
  // a console takes; one that the text held itself is shown, not obeyed.
  std::string out;
  out.reserve(converted.size());
  for (const char c : converted) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\r' && c != '\n') || byte == 0x7F) {
      out += stand_in;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace qdl::win32
