/*
 * Gathers the run's settings in a local HostSettings and installs them as the last step, so a
 * check or read that ends the run leaves the previously installed settings untouched.
 * LoadConfiguration settles the system path and node number first, because both go into the
 * configuration file's name. It then searches for both files before it reads either, and decodes
 * the first record of each.
 */
#include "host/configuration.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "failure/failure.h"
#include "failure/run_reports.h"
#include "host/file_exists.h"
#include "host/host_state.h"
#include "host/record_file.h"
#include "host/setup_hints.h"
#include "platform/errors.h"
#include "platform/platform.h"
#include "text/messages.h"
#include "text/text.h"

namespace qdl {

namespace {

constexpr std::int64_t kFreeSpaceMinimum = 262144;
constexpr int kTaskNodeCeiling = 250;
constexpr int kRetryIntervalMs = 500;

// The console's lines, then what to change on the standard error stream.
[[noreturn]] void Refuse(RunReports& reports, std::vector<Text> lines, std::vector<std::string> hints = {}) {
  // Reports before ending the run, since EndRun does not come back; callers therefore need no
  // return after a refusal.
  reports.Refused(Refusal{std::move(lines), {}, std::move(hints)});
  EndRun(1);
}

// The environment's value of name, cut to 255 bytes.
Text EnvironmentValue(std::string_view name) { return Text(Os().Environment(name)); }

Text FindSystemPath() {
  Text path = EnvironmentValue("QDL");
  if (path.empty()) path = Os().CurrentDirectory();
  path = AddBackslash(UpperCase(path));
  // An expansion longer than the text can hold fails: the path stays.
  std::string full;
  if (Os().FullPath(path, &full) && full.size() <= static_cast<std::size_t>(kMaxText)) path = full;
  return path;
}

// The low 8 bits of a converted node number; 0 when it does not convert.
std::uint8_t NodeBits(std::string_view text) {
  const ParsedNumber n = ParseNumber(text);
  if (n.Code != 0) return 0;
  return static_cast<std::uint8_t>(static_cast<std::uint32_t>(n.Value) & 0xFFu);
}

// TASK is read first and a given argument then overrides it entirely: with TASK=9, an argument of
// x gives 1, not 9. Only the low 8 bits count, so 300 becomes 44, and 256 becomes 0, which turns
// into 1. The ceiling applies to TASK alone: 251 there gives 250, but as the argument it stays
// 251.
std::uint8_t FindNodeNumber(std::string_view node_argument) {
  std::uint8_t node = 1;
  const Text task = EnvironmentValue("TASK");
  if (!task.empty()) {
    const std::uint8_t b = NodeBits(task);
    node = b == 0 ? 1 : (b > kTaskNodeCeiling ? kTaskNodeCeiling : b);
  }
  if (!node_argument.empty()) {
    const std::uint8_t b = NodeBits(node_argument);
    node = b == 0 ? 1 : b;
  }
  return node;
}

// Reads the first record of a file into bytes, waiting out other programs'
// share modes.
void ReadFirstRecord(std::string_view name, int record_size, std::uint8_t* bytes, RunReports& reports) {
  RecordFile file;
  const int code = file.OpenWaiting(name, record_size, kReadShared, kRetryIntervalMs, reports);
  if (code != kOk) FailedFileOperation(code, name);
  // A file shorter than one record ends the run here; bytes after the first record are ignored.
  file.ReadRecord(bytes);
  file.Close();
}

}  // namespace

Text ConfigFileName(std::string_view system_path, std::uint8_t node, std::string_view base) {
  const Text node_file = Text(system_path) + base + "." + IntToStr(node);
  if (FileExists(node_file)) return node_file;
  const Text here = Text(base) + ".QDL";
  if (FileExists(here)) return here;
  // This last name is returned without a search, so the caller has to test for it itself.
  return Text(system_path) + base + ".QDL";
}

void LoadConfiguration(std::string_view node_argument, RunReports& reports) {
  const std::int64_t free_space = Os().FreeSpace();
  // A negative figure stands for a failed query and passes; exactly 262144 bytes is enough.
  if (free_space >= 0 && free_space < kFreeSpaceMinimum) {
    Refuse(reports, {Join(message::kNoFreeSpace, Os().ExecutablePath())});
  }

  Os().IgnoreInterruptKeys();

  HostSettings settings;
  settings.SystemPath = FindSystemPath();
  settings.NodeNumber = FindNodeNumber(node_argument);

  const Text config_name = ConfigFileName(settings.SystemPath, settings.NodeNumber, "CONFIG");
  if (const int search = SearchFile(config_name); search != kOk) {
    const bool path_invalid = search == kPathNotFound;
    const std::vector<std::string> hints =
        ConfigurationHints(settings.SystemPath, settings.NodeNumber, path_invalid);
    if (path_invalid) Refuse(reports, {message::kSystemPathInvalid, message::kChangeQdl}, hints);
    // Reached only for codes other than kPathNotFound, since the refusal above does not return.
    Refuse(reports, {message::kConfigNotFound, message::kUseQdlset}, hints);
  }
  const Text constants_name = settings.SystemPath + "CONSTANT.QDL";
  if (const int search = SearchFile(constants_name); search != kOk) {
    Refuse(reports, {message::kConstantsNotFound, message::kUseQdlset},
           ConstantsHints(constants_name, search == kPathNotFound));
  }

  // The constants are tested for after the configuration but read first.
  std::array<std::uint8_t, kSystemConstantsSize> constants;
  ReadFirstRecord(constants_name, kSystemConstantsSize, constants.data(), reports);
  std::array<std::uint8_t, kSystemConfigSize> config;
  ReadFirstRecord(config_name, kSystemConfigSize, config.data(), reports);
  settings.Constants = DecodeSystemConstants(constants.data());
  settings.Config = DecodeSystemConfig(config.data());
  InstallHost(settings);
}

}  // namespace qdl
