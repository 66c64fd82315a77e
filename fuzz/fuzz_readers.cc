// The colour-scheme file and an area's message file, on any bytes.
//
// The input is served as QDLBANR.CTL and as the message file of area 1.
// Every slot of the scheme holds at most four bytes and no line end, the
// credit keeps its own colour and the footer is never black on black; the
// message holds at most 76 bytes and no CR, LF or 0x1A. What is read must
// not depend on how many bytes each read returns.
#include <cstdint>
#include <string_view>

#include "banner/area_banner.h"
#include "banner/colour_scheme.h"
#include "check.h"
#include "host/host_state.h"
#include "installed_platform.h"

namespace qdl::fuzz {
namespace {

constexpr const char* kSystemPath = "C:\\QDL\\";
constexpr std::int32_t kArea = 1;

bool NoLineEnd(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\x1A", 3)) == std::string_view::npos;
}

struct Read {
  ColourScheme scheme;
  ShortString<76> message;
};

Read ReadBoth(std::size_t read_limit) {
  InstalledMemoryPlatform().read_limit = read_limit;
  return Read{LoadColourScheme(), ReadAreaMessage(kArea)};
}

}  // namespace
}  // namespace qdl::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qdl;
  using namespace qdl::fuzz;
  static const bool host_installed = [] {
    HostSettings host;
    host.SystemPath = kSystemPath;
    InstallHost(host);
    return true;
  }();
  (void)host_installed;

  MemoryPlatform& os = InstalledMemoryPlatform();
  os.Clear();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  os.AddFile(std::string(kSystemPath) + "QDLBANR.CTL", bytes);
  os.AddFile(std::string(kSystemPath) + "MSG00001.FAM", bytes);

  Read whole = ReadBoth(0);
  Read cut = ReadBoth(3);

  const ColourCode credit = ColourCode(std::string_view("\x0B" "b0f"));
  QDL_FUZZ_CHECK(whole.scheme.CreditColour == credit);
  QDL_FUZZ_CHECK(!(whole.scheme.FooterColour == std::string_view("\x0B" "b00")));
  for (int i = 0; i < kColourFileSlots; ++i) {
    const ColourCode& slot = *FileSlot(whole.scheme, i);
    QDL_FUZZ_CHECK(slot.Length() <= 4);
    QDL_FUZZ_CHECK(NoLineEnd(slot));
    QDL_FUZZ_CHECK(slot == *FileSlot(cut.scheme, i));
  }
  QDL_FUZZ_CHECK(whole.message.Length() <= 76);
  QDL_FUZZ_CHECK(NoLineEnd(whole.message));
  QDL_FUZZ_CHECK(whole.message == cut.message);
  return 0;
}
