#include "platform/failure.h"

#include <string>

#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/platform.h"
#include "run/identity.h"

namespace qdl {

void EndRun(int code) {
  // An exit status carries one byte; no code of the program is larger, and
  // anything else must still not end as a success.
  if (code < 0 || code > 255) code = kGeneralFailure;
  throw RunEnd{code};
}

void FailedFileOperation(int code, std::string_view file) {
  if (code <= 0 || code > 255) code = kGeneralFailure;
  std::string line = std::string(kCommandName) + ": failed file operation, error ";
  line += std::to_string(code);
  if (const char* meaning = ErrorMeaning(code)) line += std::string(" (") + meaning + ")";
  if (!file.empty()) line += ": " + Cp437ToUtf8(file);
  line += '\n';
  Os().WriteError(line);
  EndRun(code);
}

}  // namespace qdl
