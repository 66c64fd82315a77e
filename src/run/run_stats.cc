#include "run/run_stats.h"

#include <tuple>
#include <utility>

#include "cli/identity.h"
#include "console/cp437.h"
#include "failure/failure.h"
#include "host/board_files.h"
#include "host/host_state.h"
#include "platform/errors.h"
#include "platform/named_files.h"
#include "text/text.h"

namespace qdl {

namespace {

// What the document calls itself, and the version of its schema.
constexpr std::string_view kDocumentName = "qdlbanr-stats";
constexpr std::int64_t kSchemaVersion = 1;

// "2011-03-05T07:08:09": the board's local time, as ISO 8601 writes it.
std::string TimeText(const LocalTime& t) {
  std::string out = std::to_string(t.Year);
  const auto two = [&out](char before, int value) {
    out += before;
    out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
  };
  two('-', t.Month);
  two('-', t.Day);
  two('T', t.Hour);
  two(':', t.Minute);
  two(':', t.Second);
  return out;
}

// Seconds since 1970 of a local time read as if it were UTC: the
// difference of two is the time between them (a change of the clocks
// between them aside).
std::int64_t Seconds(const LocalTime& t) {
  // Days from the civil date (H. Hinnant's algorithm).
  const std::int64_t y = t.Year - (t.Month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (t.Month + (t.Month > 2 ? -3 : 9)) + 2) / 5 + t.Day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t days = era * 146097 + doe - 719468;
  return ((days * 24 + t.Hour) * 60 + t.Minute) * 60 + t.Second;
}

// A text of the board (code page 437) without its blanks around it.
std::string BoardText(std::string_view cp437) { return Cp437ToUtf8(LTrim(RTrim(cp437)).view()); }

}  // namespace

RunStats::RunStats(std::string path, bool preview) : path_(std::move(path)) {
  const int code = Os().StartNamedFile(path_, &file_);
  if (code != kOk) FailedFileOperation(code, path_);
  started_ = Os().Now();
  json_.BeginObject();
  json_.Member("document", kDocumentName);
  json_.Member("schema_version", kSchemaVersion);
  json_.Member("program", kCommandName);
  json_.Member("version", kVersion.substr(1));
  json_.Key("preview");
  json_.Bool(preview);
  json_.Member("started", TimeText(started_));
  Put();
}

RunStats::~RunStats() = default;

void RunStats::BoardLoaded() {
  board_ = true;
  json_.Member("board", BoardText(Host().Constants.SystemName.view()));
  json_.Member("system_path", Cp437ToUtf8(Host().SystemPath.view()));
  json_.Member("system_directory", SystemTextToUtf8(Os().LocalName(Host().SystemPath.view())));
  json_.Member("node", Host().NodeNumber);
  Put();
}

void RunStats::AreaBegins(std::int32_t area, const AreaRecord& record, std::string_view banner_name) {
  // The area before ended without a word: it failed.
  if (in_area_) {
    ++failed_areas_;
    EndArea("failed", kGeneralFailure);
  }
  if (!areas_open_) {
    json_.Key("areas");
    json_.BeginArray();
    areas_open_ = true;
  }
  in_area_ = true;
  json_.BeginObject();
  json_.Member("area", area);
  json_.Member("name", BoardText(record.AreaName.view()));
  json_.Member("banner", Cp437ToUtf8(banner_name));
  json_.Member("banner_file", SystemTextToUtf8(Os().LocalName(banner_name)));
}

void RunStats::AreaFigures(const BannerStatistics& stats) {
  if (!in_area_ || figures_) return;
  figures_ = true;
  for (const auto& [name, files, bytes] :
       {std::tuple{"online", stats.OnlineCount, stats.OnlineBytes},
        std::tuple{"offline", stats.OfflineCount, stats.OfflineBytes}}) {
    json_.Key(name);
    json_.BeginObject();
    json_.Member("files", files);
    json_.Member("bytes", bytes);
    json_.EndObject();
  }
  json_.Member("downloads", stats.TotalDownloads);
  json_.Key("most_popular");
  if (stats.TopDownloads > 0) {
    json_.BeginObject();
    json_.Member("file", Cp437ToUtf8(stats.TopFileName.view()));
    json_.Member("downloads", stats.TopDownloads);
    json_.Member("uploader", Cp437ToUtf8(stats.TopUploader.view()));
    json_.EndObject();
  } else {
    json_.Null();
  }
}

void RunStats::AreaEnds(BannerOutcome outcome, int code) {
  if (!in_area_) return;
  switch (outcome) {
    case BannerOutcome::kWritten: ++written_; EndArea("written", code); break;
    case BannerOutcome::kEmpty: ++empty_; EndArea("empty", code); break;
    case BannerOutcome::kKept: ++kept_; EndArea("kept", code); break;
    case BannerOutcome::kPassedOver: ++passed_over_; EndArea("passed_over", code); break;
  }
}

void RunStats::EndArea(std::string_view outcome, int code) {
  // An area whose file list was not walked has no figures.
  if (!figures_) {
    for (const char* name : {"online", "offline", "downloads", "most_popular"}) {
      json_.Key(name);
      json_.Null();
    }
  }
  figures_ = false;
  json_.Member("outcome", outcome);
  json_.Key("code");
  if (outcome == "written") {
    json_.Null();
  } else {
    json_.Number(code);
  }
  json_.Key("why");
  if (const char* meaning = code != kOk ? ErrorMeaning(code) : nullptr) {
    json_.String(meaning);
  } else {
    json_.Null();
  }
  json_.EndObject();
  in_area_ = false;
  Put();
}

int RunStats::Finish(int exit_code, std::string_view failure) {
  if (in_area_) {
    ++failed_areas_;
    EndArea("failed", exit_code);
  }
  if (!board_) {
    for (const char* name : {"board", "system_path", "system_directory", "node"}) {
      json_.Key(name);
      json_.Null();
    }
  }
  if (!areas_open_) {
    json_.Key("areas");
    json_.BeginArray();
  }
  json_.EndArray();
  const LocalTime ended = Os().Now();
  json_.Member("ended", TimeText(ended));
  json_.Member("duration_seconds", Seconds(ended) - Seconds(started_));
  json_.Member("exit_code", exit_code);
  json_.Key("banners");
  json_.BeginObject();
  json_.Member("written", written_);
  json_.Member("empty", empty_);
  json_.Member("kept", kept_);
  json_.Member("passed_over", passed_over_);
  json_.Member("failed", failed_areas_);
  json_.EndObject();
  json_.Key("failure");
  if (exit_code != 0) {
    json_.BeginObject();
    json_.Member("code", exit_code);
    json_.Key("report");
    if (failure.empty()) {
      json_.Null();
    } else {
      json_.String(failure);
    }
    json_.EndObject();
  } else {
    json_.Null();
  }
  json_.EndObject();
  if (failed_ == kOk) failed_ = Flush();
  if (failed_ == kOk) failed_ = CloseFile(file_);
  if (failed_ != kOk) {
    file_.reset();
    Os().WriteError(FailureReportLine(failed_, path_));
  }
  return failed_;
}

int RunStats::Flush() {
  std::size_t put = 0;
  int code = file_->Write(text_.data(), text_.size(), &put);
  if (code == kOk && put != text_.size()) code = kShortWrite;
  text_.clear();
  return code;
}

}  // namespace qdl
