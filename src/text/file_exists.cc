/*
 * Keeps the last search's code in one variable for the whole program, so SearchError must be read
 * before the next FileExists.
 */
#include "text/file_exists.h"

#include "platform/errors.h"
#include "platform/platform.h"

namespace qdl {

namespace {
std::int32_t g_search_error = 0;
}  // namespace

bool FileExists(std::string_view name) {
  g_search_error = Os().Search(name);
  return g_search_error == kOk;
}

std::int32_t SearchError() { return g_search_error; }

}  // namespace qdl
