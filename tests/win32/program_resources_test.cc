// What Windows shows of the built programs, read back as Windows reads
// it: the version resource (Explorer's Properties, wmic) and the
// application manifest.
#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "cli/identity.h"

namespace qdl::testing {
namespace {

// Cuts this program's own path after its last slash and appends the name, so the result doesn't
// depend on the current directory. The name is widened byte by byte, which is right for ASCII
// names only.
std::wstring BesideThisProgram(const char* name) {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, n);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + std::wstring(name, name + std::strlen(name));
}

// Anything outside ASCII becomes '?', so an unexpected character shows up as a failed comparison.
std::string Narrow(const wchar_t* text) {
  std::string out;
  for (; *text != L'\0'; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
  return out;
}

// The version's four numbers as Windows wants them: its digit runs and
// letters in order, a letter by its place in the alphabet, padded with 0.
std::string NumericVersion(std::string_view version) {
  std::vector<unsigned> numbers;
  // There is no step in the loop's head: a digit run moves i past itself, and any other character
  // is passed at the end of the body. Whatever follows the fourth number is dropped.
  for (std::size_t i = 0; i < version.size() && numbers.size() < 4;) {
    const char c = version[i];
    if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
      unsigned n = 0;
      for (; i < version.size() && std::isdigit(static_cast<unsigned char>(version[i])) != 0; ++i) {
        n = n * 10 + static_cast<unsigned>(version[i] - '0');
      }
      numbers.push_back(n);
      continue;
    }
    if (std::isalpha(static_cast<unsigned char>(c)) != 0) {
      numbers.push_back(static_cast<unsigned>(std::tolower(static_cast<unsigned char>(c)) - 'a' + 1));
    }
    ++i;
  }
  numbers.resize(4, 0);
  return std::to_string(numbers[0]) + "." + std::to_string(numbers[1]) + "." +
         std::to_string(numbers[2]) + "." + std::to_string(numbers[3]);
}

TEST(ProgramResources, VersionAndManifestAsWindowsReadsThem) {
  // The leading v has to go first, or NumericVersion would count it as a number of its own, 22.
  const std::string version(kVersion.substr(1));  // "v2.15g3"
  const std::string numeric = NumericVersion(version);
  for (const char* program : {QDLBANR_BINARY, QDLVIEW_BINARY, QDL_SAMPLE_BOARD_BINARY}) {
    SCOPED_TRACE(program);
    const std::wstring path = BesideThisProgram(program);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_NE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()), 0);
    // The pointer VerQueryValueW gives leads into info, so the text is copied out. A missing
    // string reads as empty and fails the expectation that asked for it.
    const auto value = [&](const wchar_t* name) {
      wchar_t* text = nullptr;
      UINT length = 0;
      const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
      const bool found = VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&text), &length) != 0;
      return found ? Narrow(text) : std::string();
    };
    const std::string name(program, std::strlen(program) - 4);  // without ".exe"
    EXPECT_EQ(value(L"ProductName"), "qdlbanr");
    EXPECT_EQ(value(L"ProductVersion"), version);
    EXPECT_EQ(value(L"FileVersion"), version);
    EXPECT_EQ(value(L"OriginalFilename"), program);
    EXPECT_TRUE(value(L"FileDescription").starts_with(name + ", ")) << value(L"FileDescription");
    EXPECT_TRUE(value(L"LegalCopyright").starts_with("Copyright (c) ")) << value(L"LegalCopyright");
    EXPECT_TRUE(value(L"LegalCopyright").ends_with(", MIT License")) << value(L"LegalCopyright");
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_NE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length), 0);
    // Each half packs two 16-bit numbers, the earlier one in the high word: 2.15 is 0x0002000F.
    EXPECT_EQ(std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionMS)) +
                  "." + std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
                  std::to_string(LOWORD(fixed->dwFileVersionLS)),
              numeric);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    // Mapped as data, the program's resources can be read without running any of its code.
    HMODULE image = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(image, nullptr);
    // In an executable, the manifest Windows applies when it starts the process is the one with id
    // 1.
    HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    ASSERT_NE(found, nullptr);
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(image, found)));
    // The resource has no terminating NUL, so its size bounds the copy, which must be made before
    // FreeLibrary unmaps the bytes.
    const std::string manifest(bytes, SizeofResource(image, found));
    FreeLibrary(image);
    // The manifest carries the version separately from the version resource, so the same four
    // numbers are checked here again.
    EXPECT_NE(manifest.find("version=\"" + numeric + "\""), std::string::npos) << manifest;
    EXPECT_NE(manifest.find(">true</longPathAware>"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos) << manifest;
    // The ANSI code page stays the system's (cmake/Win32.cmake says why).
    EXPECT_EQ(manifest.find("activeCodePage"), std::string::npos) << manifest;
  }
}

}  // namespace
}  // namespace qdl::testing
