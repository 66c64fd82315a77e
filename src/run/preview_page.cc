#include "run/preview_page.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "banner/banner_sink.h"
#include "banner/process_areas.h"
#include "console/cp437.h"
#include "failure/failure.h"
#include "host/board_files.h"
#include "host/host_state.h"
#include "log/activity_log.h"
#include "log/open_data_file.h"
#include "platform/errors.h"
#include "platform/held_file.h"
#include "platform/platform.h"
#include "platform/view_files.h"
#include "text/base64.h"
#include "text/date_text.h"
#include "text/file_exists.h"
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
class PageBanner final : public HeldFile {
 public:
  explicit PageBanner(PreviewPage* page) : page_(page) {}
  int Close() override;

 private:
  PreviewPage* page_;
};

class PreviewPage final : public BannerSink, public OpenReportListener {
 public:
  PreviewPage(std::string path, std::string_view log_path);

  bool StartBanner(std::int32_t area, const AreaRecord& record, BannerFile& banner) override;
  void DataFileNotOpened(std::string_view console_line, std::string_view name) override;
  void BannerMade(std::string bytes) { banner_ = std::move(bytes); }
  // The area run is over (walked: it took place): the last section, the
  // index and the page's end; the page takes its path's place.
  void Finish(bool walked);

 private:
  struct Area {
    std::int32_t Number = 0;
    Text Name;  // trimmed, as the console shows it
  };

  void Put(std::string_view html);
  void Flush();
  void PutReport(std::string_view console_line, std::string_view name);
  void EndArea();

  std::string path_;
  std::unique_ptr<OsFile> file_;
  std::string pending_;
  PageLook look_;
  std::vector<Area> index_;
  // The area being made: its banner's name, its bytes once closed, or why
  // it is passed over; the reports given meanwhile (before the first
  // area, the run's own).
  bool in_area_ = false;
  Text banner_name_;
  std::optional<std::string> banner_;
  std::string passed_over_;
  std::string reports_;
};

int PageBanner::Close() {
  if (closed_) return kInvalidHandle;
  closed_ = true;
  page_->BannerMade(std::move(bytes_));
  return kOk;
}

// A local name as page text: " (/srv/bbs/FILES/AREA1/FL00001.ASC)".
void AppendLocalName(std::string& out, std::string_view board_path) {
  AppendHtmlText(out, LocalNameNote(board_path));
}

// "Area 7: Utilities" as page text.
void AppendAreaTitle(std::string& out, std::int32_t area, std::string_view name) {
  out += "Area ";
  out += std::to_string(area);
  out += ": ";
  AppendCp437Html(out, name);
}

// The part of a board path after its last backslash.
std::string_view LeafOf(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

PreviewPage::PreviewPage(std::string path, std::string_view log_path) : path_(std::move(path)) {
  const int code = StartViewFile(path_, &file_);
  if (code != kOk) FailedFileOperation(code, path_);
  const Text board = LTrim(RTrim(Host().Constants.SystemName));
  const std::string title = board.empty() ? std::string("Banners") : Cp437ToUtf8(board);
  const LocalTime now = Os().Now();
  std::string head = PageStart(title, "board");
  head += "<header><h1>";
  AppendHtmlText(head, title);
  head += "</h1><p>The banners as a run on ";
  AppendHtmlText(head, Cp437ToUtf8(DateText(now)));
  head += " at ";
  for (const int part : {now.Hour, now.Minute, now.Second}) {
    if (part != now.Hour) head += ':';
    head += TwoDigits(static_cast<std::uint16_t>(part)).view();
  }
  head += " writes them, from the board in ";
  AppendCp437Html(head, Host().SystemPath);
  AppendLocalName(head, Host().SystemPath);
  head += ". This preview wrote nothing to the board, nor to its log ";
  AppendCp437Html(head, log_path);
  AppendLocalName(head, log_path);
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
  if (code != kOk) FailedFileOperation(code, path_);
  pending_.clear();
}

void PreviewPage::PutReport(std::string_view console_line, std::string_view name) {
  reports_ += "<pre class=\"report\">";
  AppendCp437Html(reports_, console_line);
  if (!name.empty()) AppendLocalName(reports_, name);
  reports_ += "</pre>\n";
}

bool PreviewPage::StartBanner(std::int32_t area, const AreaRecord& record, BannerFile& banner) {
  EndArea();
  in_area_ = true;
  index_.push_back({area, LTrim(RTrim(record.AreaName))});
  banner_name_ = banner.Name;
  // Whether the run could make the banner: its directory must be there.
  // Nothing is made here.
  if (!FileExists(banner.Name) && SearchError() != kFileNotFound) {
    passed_over_ = "error " + std::to_string(SearchError());
    if (const char* meaning = ErrorMeaning(SearchError())) passed_over_ += std::string(", ") + meaning;
    return false;
  }
  banner.File = std::make_unique<PageBanner>(this);
  return true;
}

void PreviewPage::DataFileNotOpened(std::string_view console_line, std::string_view name) {
  PutReport(console_line, name);
}

void PreviewPage::EndArea() {
  if (!in_area_) return;
  const Area& area = index_.back();
  std::string html = "<section id=\"area-";
  html += std::to_string(area.Number);
  html += "\">\n<h2>";
  AppendAreaTitle(html, area.Number, area.Name);
  html += "</h2>\n";
  html += reports_;
  if (!passed_over_.empty()) {
    html += "<p>No banner: ";
    AppendCp437Html(html, banner_name_);
    AppendLocalName(html, banner_name_);
    html += " cannot be made (";
    html += passed_over_;
    html += "), and the run passes the area over without a word.</p>\n";
  } else if (banner_.has_value() && !banner_->empty()) {
    const std::string_view leaf = LeafOf(banner_name_);
    html += "<p>";
    AppendCp437Html(html, banner_name_);
    AppendLocalName(html, banner_name_);
    html += ": <a download=\"";
    AppendCp437Html(html, leaf);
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
  passed_over_.clear();
  reports_.clear();
}

void PreviewPage::Finish(bool walked) {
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
  // The index, shown at the top (the page's style puts it there): the
  // areas are known only once they have been walked.
  std::string nav = "<nav>\n<h2>Areas</h2>\n";
  if (walked && index_.empty()) nav += "<p>No area of the range is defined.</p>\n";
  if (!index_.empty()) nav += "<ul>\n";
  for (const Area& area : index_) {
    nav += "<li><a href=\"#area-";
    nav += std::to_string(area.Number);
    nav += "\">";
    AppendAreaTitle(nav, area.Number, area.Name);
    nav += "</a></li>\n";
  }
  if (!index_.empty()) nav += "</ul>\n";
  nav += "</nav>\n";
  Put(nav);
  Put(kPageEnd);
  Flush();
  const int code = CloseFile(file_);
  if (code != kOk) FailedFileOperation(code, path_);
}

// The page listens to the reports of the area run, and only then.
class Listening {
 public:
  explicit Listening(OpenReportListener* listener) { ListenToOpenReports(listener); }
  ~Listening() { ListenToOpenReports(nullptr); }
  Listening(const Listening&) = delete;
  Listening& operator=(const Listening&) = delete;
};

}  // namespace

bool PreviewAreas(const std::string& path, std::string_view log_path) {
  PreviewPage page(path, log_path);
  bool walked = false;
  {
    const Listening listening(&page);
    walked = ProcessAreas(page);
  }
  page.Finish(walked);
  return walked;
}

}  // namespace qdl
