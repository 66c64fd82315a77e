#include "banner/process_areas.h"

#include <cstdint>

#include "banner/area_banner.h"
#include "banner/colour_scheme.h"
#include "failure/run_console.h"
#include "host/host_state.h"
#include "host/names.h"
#include "host/record_file.h"
#include "host/records.h"
#include "log/open_data_file.h"
#include "text/messages.h"
#include "text/params.h"
#include "text/text.h"

namespace qdl {

namespace {

constexpr int kWhite = 15;
// Area numbers are 16-bit in the names of the area's files; the walk ends
// after the last area that can be named.
constexpr std::int64_t kLastNamedArea = 65535;

// The area number a -FROM or -TO argument gives; a rest that is not a
// number counts as 0.
std::int64_t RangeValue(std::string_view key) { return ParseNumber(ParamValue(key)).Value; }

}  // namespace

bool ProcessAreas(BannerSink& sink) {
  const ColourScheme colours = LoadColourScheme();

  RecordFile areas;
  if (!OpenDataFile(areas, kAreaRecordSize, kReadShared, Host().SystemPath + "FILES.QDL")) {
    WriteLine(message::kExiting);
    return false;
  }
  RecordFile paths;
  if (!OpenDataFile(paths, kAreaPathRecordSize, kReadShared, Host().SystemPath + "FILEPATH.QDL")) {
    WriteLine(message::kExiting);
    return false;
  }

  const std::int64_t first = ParamExists("-FROM") ? RangeValue("-FROM") : 1;
  const std::int64_t last = ParamExists("-TO") ? RangeValue("-TO") : areas.RecordCount();
  areas.SeekRecord(first - 1);
  paths.SeekRecord(first - 1);
  std::int64_t n = first - 1;

  while (areas.RecordPosition() < areas.RecordCount() && areas.RecordPosition() < last &&
         n < kLastNamedArea) {
    ++n;
    const AreaRecord area = DecodeAreaRecord(areas.NextRecord());
    const AreaPathRecord path = DecodeAreaPathRecord(paths.NextRecord());
    if (area.AreaName.empty()) continue;

    const auto number = static_cast<std::int32_t>(n);
    BannerFile banner;
    banner.Name = AreaBannerFileName(number);
    // A name cut at 255 bytes names some other file, which must not be
    // replaced: passed over like a banner that cannot be created.
    if (!AreaBannerNameFits(number) || !sink.StartBanner(number, area, banner)) continue;

    SetTextColour(kWhite);
    WriteLine("\xFE " + LTrim(RTrim(area.AreaName)));
    WriteAreaBanner(banner, number, area, path, colours);
  }

  areas.Close();
  paths.Close();
  return true;
}

}  // namespace qdl
