#include "banner/process_areas.h"

#include <cstdint>
#include <set>
#include <string>

#include "banner/area_banner.h"
#include "banner/colour_scheme.h"
#include "console/run_console.h"
#include "host/file_exists.h"
#include "host/host_state.h"
#include "host/names.h"
#include "host/setup_hints.h"
#include "host/record_file.h"
#include "host/records.h"
#include "log/open_data_file.h"
#include "platform/errors.h"
#include "text/text.h"

namespace qdl {

namespace {

constexpr int kWhite = 15;
// Area numbers are 16-bit in the names of the area's files; the walk ends
// after the last area that can be named.
constexpr std::int64_t kLastNamedArea = 65535;

// One step of the walk over FILES.QDL up to the last area: the next area's
// number and record, or false where the walk ends (at the list's end as
// it is now: records that another program adds meanwhile are walked too).
bool NextArea(RecordFile& areas, std::int64_t last, std::int64_t* n, AreaRecord* area) {
  if (areas.RecordPosition() >= last || *n >= kLastNamedArea || !areas.HasRecord()) return false;
  ++*n;
  *area = DecodeAreaRecord(areas.NextRecord());
  return true;
}

// Whether the walk starts a banner for the area: it is defined, and its
// banner has a name (one cut at 255 bytes names some other file, which
// must not be replaced: passed over like a banner that cannot be made).
bool HasBanner(std::int32_t number, const AreaRecord& area) {
  return !area.AreaName.empty() && AreaBannerNameFits(number);
}

// The areas the walk will visit, told to a sink that shows them first.
void ListAreas(RecordFile& areas, std::int64_t first, std::int64_t last, BannerSink& sink) {
  areas.SeekRecord(first - 1);
  std::int64_t n = first - 1;
  AreaRecord area;
  while (NextArea(areas, last, &n, &area)) {
    const auto number = static_cast<std::int32_t>(n);
    if (HasBanner(number, area)) sink.AreaListed(number, area);
  }
  sink.ListEnded();
}

}  // namespace

bool ProcessAreas(const AreaRange& range, BannerSink& sink, RunReports& reports, AreaEvents& events) {
  const ColourScheme colours = LoadColourScheme();

  // An area list that does not open ends the run with its report.
  const auto refused = [&reports](int code, std::string_view name) {
    reports.AreaListsNotOpened(code, UpperCase(name));
    return false;
  };
  RecordFile areas;
  int code = kOk;
  const Text areas_name = Host().SystemPath + "FILES.QDL";
  if (!OpenDataFile(areas, kAreaRecordSize, kReadShared, areas_name, reports, &code)) return refused(code, areas_name);
  RecordFile paths;
  const Text paths_name = Host().SystemPath + "FILEPATH.QDL";
  if (!OpenDataFile(paths, kAreaPathRecordSize, kReadShared, paths_name, reports, &code)) return refused(code, paths_name);

  const std::int64_t first = range.First;
  const std::int64_t last = range.HasLast ? range.Last : areas.RecordCount();
  if (sink.ListsAreasFirst()) ListAreas(areas, first, last, sink);
  areas.SeekRecord(first - 1);
  paths.SeekRecord(first - 1);
  std::int64_t n = first - 1;
  std::set<std::string> drives_named;  // the hints of unmapped drives given

  AreaRecord area;
  while (NextArea(areas, last, &n, &area)) {
    const AreaPathRecord path = DecodeAreaPathRecord(paths.NextRecord());
    const auto number = static_cast<std::int32_t>(n);
    if (!HasBanner(number, area)) continue;

    BannerFile banner;
    banner.Name = AreaBannerFileName(number);
    events.AreaBegins(number, area, banner.Name);
    if (const int refusal = sink.StartBanner(number, area, banner, reports); refusal != kOk) {
      // The console passes the area over without a word; the operator
      // learns of a drive that stands for nothing here, once.
      if (refusal == kPathNotFound) {
        std::string hint = UnmappedDriveHint(banner.Name);
        if (!hint.empty() && drives_named.insert(hint).second) reports.Hint(hint);
      }
      // Yesterday's banner stays where there is one.
      events.AreaEnds(FileExists(banner.Name) ? BannerOutcome::kKept : BannerOutcome::kPassedOver, refusal);
      continue;
    }

    SetTextColour(kWhite);
    WriteLine("\xFE " + LTrim(RTrim(area.AreaName)));
    WriteAreaBanner(banner, number, area, path, colours, reports, events);
  }
  sink.WalkEnded();

  areas.Close();
  paths.Close();
  return true;
}

}  // namespace qdl
