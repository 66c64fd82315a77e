/*
 * Writes an output in one go through the platform's file object and words its failures.
 */
#include "platform/named_files.h"

#include "platform/errors.h"

namespace qdl {

std::string ViewFailureText(int code) {
  // ErrorMeaning has no text for 32, which would otherwise read "error 32".
  if (code == kSharingViolation) return "is in use by another program";
  const char* meaning = ErrorMeaning(code);
  return meaning != nullptr ? meaning : "error " + std::to_string(code);
}

bool WriteNamedFile(const std::string& path, std::string_view bytes, std::string* why) {
  std::unique_ptr<OsFile> file;
  int code = Os().StartNamedFile(path, &file);
  if (code == kOk) {
    std::size_t put = 0;
    code = file->Write(bytes.data(), bytes.size(), &put);
    if (code == kOk && put != bytes.size()) code = kShortWrite;
    // Reached only after a full write: a regular file left unclosed never replaces the one at
    // path.
    if (code == kOk) code = file->Close();
  }
  if (code == kOk) return true;
  *why = ViewFailureText(code);
  return false;
}

}  // namespace qdl
