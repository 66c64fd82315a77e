/*
 * Picks the wording by the open's failure code and returns it for console and log; nothing is
 * printed or logged here.
 */
#include "text/messages.h"

#include "platform/errors.h"
#include "text/text.h"

namespace qdl::message {

OpenReport DataFileNotOpened(int code, std::string_view name) {
  switch (code) {
    case kFileNotFound:
    case kPathNotFound:
      // A missing file and a missing directory read alike, but the log's wording differs from the
      // console's.
      return {Join("\xFE ", name) + " not found", Join("File ", name) + " not found."};
    case kTooManyOpenFiles: {
      const Text what = Join("Too many files open, while opening ", name);
      return {"\xFE " + what, what};
    }
    default: {
      const Text what = "Error " + IntToStr(code) + " opening " + name;
      return {"\xFE " + what, what};
    }
  }
}

}  // namespace qdl::message
