#include "run/preview_page.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "banner/banner_sink.h"
#include "banner/process_areas.h"
#include "console/cp437.h"
#include "failure/failure.h"
#include "host/board_files.h"
#include "host/file_exists.h"
#include "host/host_state.h"
#include "log/activity_log.h"
#include "platform/errors.h"
#include "platform/buffered_file.h"
#include "platform/named_files.h"
#include "platform/platform.h"
#include "run/run_reporter.h"
#include "text/base64.h"
#include "text/date_text.h"
#include "text/messages.h"
#include "text/text.h"
#include "view/html_preview.h"

namespace qdl {

namespace {

// The page reaches its file in pieces of about this size.
constexpr std::size_t kFlushBytes = std::size_t{1} << 16;

class PreviewPage;

// A banner on its way to the page: its bytes are kept until Close()
// hands them over, as a banner file's Close() puts it in the board.
// Dropped unclosed, it leaves yesterday's banner, as in the board.
class PageBanner final : public BufferedFile {
 public:
  explicit PageBanner(PreviewPage* page) : page_(page) {}
  int Close() override;

 private:
  PreviewPage* page_;
};

class PreviewPage final : public BannerSink, public PageReports {
 public:
  PreviewPage(std::string path, std::string_view log_path);

  int StartBanner(std::int32_t area, const AreaRecord& record, BannerFile& banner,
                  RunReports& reports) override;
  bool ListsAreasFirst() const override { return true; }
  void AreaListed(std::int32_t area, const AreaRecord& record) override;
  void ListEnded() override;
  void DataFileNotOpened(std::string_view console_line, std::string_view name) override;
  void BannerMade(std::string bytes) { banner_ = std::move(bytes); }
  // The area run is over (walked: it took place): the last section and
  // the page's end; the page takes its path's place.
  void Finish(bool walked);

 private:
  void Put(std::string_view html);
  void Flush();
  void PutReport(std::string_view console_line, std::string_view name);
  void EndArea();
  // How the run passes the area over: with the report above, or silently.
  const char* PassedOverHow() const {
    return passed_over_reported_ ? ", reported as above" : " without a word";
  }

  std::string path_;
  std::unique_ptr<OsFile> file_;
  std::string pending_;
  PageLook look_;
  // The index: begun, and how many areas it lists.
  bool listed_ = false;
  std::int64_t listed_areas_ = 0;
  // The area being made: its number, name and banner's name, the banner's
  // bytes once closed, or the code that has the run pass it over; the
  // reports given meanwhile (before the first area, the run's own).
  bool in_area_ = false;
  std::int32_t area_ = 0;
  Text area_name_;
  Text banner_name_;
  std::optional<std::string> banner_;
  int passed_over_ = kOk;
  bool banner_there_ = false;
  bool passed_over_reported_ = false;  // as the run reports it, above
  bool held_now_ = false;  // another program holds the banner (Windows)
  std::string reports_;
};

int PageBanner::Close() {
  if (closed_) return kInvalidHandle;
  closed_ = true;
  page_->BannerMade(std::move(bytes_));
  return kOk;
}

// A name of this system as page text.
void AppendSystemText(std::string& out, std::string_view name) { AppendHtmlText(out, SystemTextToUtf8(name)); }

// A local name as page text: " (/srv/bbs/FILES/AREA1/FL00001.ASC)".
void AppendLocalName(std::string& out, std::string_view board_path) {
  AppendSystemText(out, LocalNameNote(board_path));
}

// A board path and, where it differs, the file it stands for here.
void AppendBoardPath(std::string& out, std::string_view board_path) {
  AppendCp437Html(out, board_path);
  AppendLocalName(out, board_path);
}

// "Area 7: Utilities" as page text.
void AppendAreaTitle(std::string& out, std::int32_t area, std::string_view name) {
  out += "Area ";
  out += std::to_string(area);
  out += ": ";
  AppendCp437Html(out, name);
}

// "error 5, access denied"
std::string ErrorText(int code) {
  std::string text = "error " + std::to_string(code);
  if (const char* meaning = ErrorMeaning(code)) text += std::string(", ") + meaning;
  return text;
}

// The part of a board path after its last backslash.
std::string_view LeafOf(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

PreviewPage::PreviewPage(std::string path, std::string_view log_path) : path_(std::move(path)) {
  const int code = Os().StartNamedFile(path_, &file_);
  if (code != kOk) FailedOutputOperation(code, path_);
  const Text board = LTrim(RTrim(Host().Constants.SystemName));
  const std::string title = board.empty() ? std::string("Banners") : Cp437ToUtf8(board);
  const LocalTime now = Os().Now();
  std::string head = PageStart(title, "board");
  head += "<header><h1>";
  AppendHtmlText(head, title);
  head += "</h1><p>The banners as a run on ";
  AppendHtmlText(head, Cp437ToUtf8(DateText(now)));
  head += " at ";
  head += TwoDigits(static_cast<std::uint16_t>(now.Hour)).view();
  for (const int part : {now.Minute, now.Second}) {
    head += ':';
    head += TwoDigits(static_cast<std::uint16_t>(part)).view();
  }
  head += " writes them, from the board in ";
  AppendBoardPath(head, Host().SystemPath);
  head += ". This preview wrote nothing to the board, nor to its log ";
  AppendBoardPath(head, log_path);
  head += ".</p></header>\n";
  Put(head);
}

void PreviewPage::Put(std::string_view html) {
  pending_ += html;
  if (pending_.size() >= kFlushBytes) Flush();
}

void PreviewPage::Flush() {
  std::size_t put = 0;
  int code = file_->Write(pending_.data(), pending_.size(), &put);
  if (code == kOk && put != pending_.size()) code = kShortWrite;
  if (code != kOk) FailedOutputOperation(code, path_);
  pending_.clear();
}

void PreviewPage::PutReport(std::string_view console_line, std::string_view name) {
  reports_ += "<pre class=\"report\">";
  // The console's bullet is drawing: not read out.
  if (console_line.starts_with('\xFE')) {
    reports_ += "<span aria-hidden=\"true\">";
    AppendCp437Html(reports_, console_line.substr(0, 1));
    reports_ += "</span>";
    console_line.remove_prefix(1);
  }
  AppendCp437Html(reports_, console_line);
  if (!name.empty()) AppendLocalName(reports_, name);
  reports_ += "</pre>\n";
}

// The index comes first: the area list is read through once before the
// first banner.
void PreviewPage::AreaListed(std::int32_t area, const AreaRecord& record) {
  std::string html;
  if (!listed_) html = "<nav>\n<h2>Areas</h2>\n<ul>\n";
  listed_ = true;
  ++listed_areas_;
  html += "<li><a href=\"#area-";
  html += std::to_string(area);
  html += "\">";
  AppendAreaTitle(html, area, LTrim(RTrim(record.AreaName)));
  html += "</a></li>\n";
  Put(html);
}

void PreviewPage::ListEnded() {
  if (listed_areas_ == 0) {
    Put("<nav>\n<h2>Areas</h2>\n<p>No area of the range is defined.</p>\n</nav>\n");
  } else {
    Put("</ul>\n</nav>\n");
  }
  listed_ = true;
}

int PreviewPage::StartBanner(std::int32_t area, const AreaRecord& record, BannerFile& banner,
                             RunReports& reports) {
  EndArea();
  in_area_ = true;
  area_ = area;
  area_name_ = LTrim(RTrim(record.AreaName));
  banner_name_ = banner.Name;
  // The banner's place opened and checked as the run opens it, nothing
  // made: where the run cannot start the banner it passes the area over.
  passed_over_ = ProbeBoardBanner(banner.Name, reports, &passed_over_reported_, &held_now_);
  if (passed_over_ != kOk) {
    banner_there_ = FileExists(banner.Name);
    return passed_over_;
  }
  banner.File = std::make_unique<PageBanner>(this);
  return kOk;
}

void PreviewPage::DataFileNotOpened(std::string_view console_line, std::string_view name) {
  PutReport(console_line, name);
}

void PreviewPage::EndArea() {
  if (!in_area_) return;
  std::string html = "<section id=\"area-";
  html += std::to_string(area_);
  html += "\">\n<h2>";
  AppendAreaTitle(html, area_, area_name_);
  html += "</h2>\n";
  html += reports_;
  if (passed_over_ != kOk && banner_there_ && held_now_) {
    // A preview waits for nobody: what the run meets depends on when.
    html += "<p class=\"kept\">Kept for now: ";
    AppendBoardPath(html, banner_name_);
    html += " is in use: another program has it open now, so it cannot be replaced. The run comes back to it once "
            "the other areas are done and waits for it, at most 10 minutes in all; still held then, it stays as it "
            "is, reported as above.</p>\n";
  } else if (passed_over_ != kOk && banner_there_) {
    html += "<p class=\"kept\">Kept: ";
    AppendBoardPath(html, banner_name_);
    html += " stays as it is. The run cannot replace it (" + ErrorText(passed_over_) + ") and passes the area over" +
            PassedOverHow() + ".</p>\n";
  } else if (passed_over_ != kOk) {
    html += "<p>No banner: ";
    AppendBoardPath(html, banner_name_);
    html += " cannot be made (" + ErrorText(passed_over_) + "), and the run passes the area over" +
            PassedOverHow() + ".</p>\n";
  } else if (!banner_.has_value()) {
    // The file list could not be read now: yesterday's banner stays.
    html += "<p class=\"kept\">Kept: yesterday's banner ";
    AppendBoardPath(html, banner_name_);
    html += " stays as it is.</p>\n";
  } else if (!banner_->empty()) {
    html += "<p>";
    AppendBoardPath(html, banner_name_);
    html += ": <a download=\"";
    AppendCp437Html(html, LeafOf(banner_name_));
    html += "\" href=\"data:application/octet-stream;base64,";
    html += Base64(*banner_);
    html += "\">its ";
    html += std::to_string(banner_->size());
    html += " bytes</a></p>\n";
    html += PageScreen(*banner_, look_);
  }
  html += "</section>\n";
  Put(html);
  in_area_ = false;
  banner_.reset();
  passed_over_ = kOk;
  banner_there_ = false;
  passed_over_reported_ = false;
  reports_.clear();
}

void PreviewPage::Finish(bool walked) {
  // The area lists could not be opened: an index of none, first on the
  // page (nothing but the header was written before it).
  if (!listed_) Put("<nav>\n<h2>Areas</h2>\n<p>The area lists could not be opened.</p>\n</nav>\n");
  EndArea();
  if (!walked || !reports_.empty()) {
    std::string html = "<section id=\"run\">\n<h2>The run</h2>\n";
    html += reports_;
    if (!walked) {
      html += "<pre class=\"report\">";
      AppendCp437Html(html, message::kExiting);
      html += "</pre>\n";
    }
    html += "</section>\n";
    Put(html);
  }
  Put(kPageEnd);
  Flush();
  const int code = CloseFile(file_);
  if (code != kOk) FailedOutputOperation(code, path_);
}

}  // namespace

bool PreviewAreas(const AreaRange& range, const std::string& path, std::string_view log_path, RunNews& news,
                  AreaEvents& events) {
  PreviewPage page(path, log_path);
  RunReporter reports(news, &page);
  const bool walked = ProcessAreas(range, page, reports, events);
  page.Finish(walked);
  return walked;
}

}  // namespace qdl
