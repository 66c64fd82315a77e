#include "banner/area_banner.h"

#include "banner/area_events.h"
#include "banner/banner_lines.h"
#include "banner/credit.h"
#include "banner/statistics.h"
#include "failure/failure.h"
#include "host/board_files.h"
#include "host/file_exists.h"
#include "host/host_state.h"
#include "host/names.h"
#include "host/record_file.h"
#include "host/text_file.h"
#include "log/open_data_file.h"
#include "platform/errors.h"

namespace qdl {

namespace {

constexpr int kMessageBytes = 76;
constexpr char kCheckMark = '\xFB';

// Closing puts the new banner in the old one's place. Another program that
// began holding the old banner after the replacement started can keep it
// there (code 5; on Windows after waiting for it to let go): the old
// banner stays, the run says so on the console and in the log as of a
// file that does not open, and goes on. The area events hear of
// either outcome (code: the failure behind the banner's content).
void CloseBanner(BannerFile& banner, RunReports& reports, AreaEvents& events, BannerOutcome outcome,
                 int code = kOk) {
  if (banner.File == nullptr) return;
  const int closed = CloseReplacement(banner.File, banner.Name, reports);
  if (closed == kAccessDenied) {
    reports.DataFileNotOpened(closed, banner.Name);
    outcome = BannerOutcome::kKept;
    code = closed;
  } else if (closed != kOk) {
    FailedFileOperation(closed, banner.Name);
  }
  events.AreaEnds(outcome, code);
}

void WriteBanner(BannerFile& banner, std::string_view bytes) {
  std::size_t put = 0;
  const int code = banner.File->Write(bytes.data(), bytes.size(), &put);
  if (code != kOk) FailedFileOperation(code, banner.Name);
  if (put != bytes.size()) FailedFileOperation(kShortWrite, banner.Name);
}

}  // namespace

ShortString<76> ReadAreaMessage(std::int32_t area) {
  ShortString<76> message;
  TextFile file;
  if (file.Open(AreaMessageFileName(area), kReadShared) != kOk) return message;
  for (int examined = 0; examined < kMessageBytes; ++examined) {
    const int c = file.Next();
    if (c < 0 || c == kLineFeed || c == kEndOfText) break;
    if (c != kCarriageReturn) message += static_cast<char>(c);
  }
  file.Close();
  return message;
}

void WriteAreaBanner(BannerFile& banner, std::int32_t area, const AreaRecord& area_record,
                     const AreaPathRecord& path_record, const ColourScheme& colours, RunReports& reports,
                     AreaEvents& events) {
  BannerContent content;
  content.AreaMessage = ReadAreaMessage(area);

  RecordFile headers;
  const Text header_name = AreaHeaderFileName(static_cast<std::uint16_t>(area), 1);
  int failure = kOk;
  if (!OpenDataFile(headers, kFileHeaderRecordSize, kReadShared, header_name, reports, &failure)) {
    // "Not found" says the area has no file list: its banner is the empty
    // one. Any other failure is the moment's (too many open files, another
    // program's hold, an I/O error): yesterday's banner stays as it is, and
    // an area that has none yet gets its empty one.
    const bool no_list = failure == kFileNotFound || failure == kPathNotFound;
    if (no_list || !FileExists(banner.Name)) {
      CloseBanner(banner, reports, events, BannerOutcome::kEmpty, failure);
    } else {
      banner.File.reset();
      events.AreaEnds(BannerOutcome::kKept, failure);
    }
    return;
  }
  content.Stats = WalkFileHeaders(headers, Host().Constants.UseAliasNames != 0);
  events.AreaFigures(content.Stats);

  content.Area = area;
  content.AreaName = area_record.AreaName;
  content.ListSecurity = area_record.ListSecurity;
  content.DownloadSecurity = path_record.DownloadSecurity;
  content.AgeCheckMark = path_record.AgeCheck != 0 ? kCheckMark : ' ';
  content.FreePathMark = FreePath(path_record) ? kCheckMark : ' ';
  content.Date = Os().Now();
  content.SystemName = Host().Constants.SystemName;
  static const Text kCredit = DescrambleCredit(StoredCredit());  // the same for every banner
  content.CreditText = kCredit;

  BannerText text;
  ComposeBanner(colours, content, text);
  WriteBanner(banner, text.Bytes());
  headers.Close();
  CloseBanner(banner, reports, events, BannerOutcome::kWritten);
}

}  // namespace qdl
