// The board's keyed arguments such as -FROM12 or -N3.
//
// The arguments are scanned in order; one matches a key when, upper-cased,
// it begins with the key. Keys are passed in capitals; an empty key matches
// nothing.
#pragma once

#include <string_view>
#include <vector>

#include "text/short_string.h"

namespace qdl {

// The arguments that the board's keys are looked for in, in order, each
// as the program sees it: a text, so cut to 255 bytes. The values of the
// program's own options (the page of "--preview PAGE", the files of
// "--stats FILE" and "--metrics FILE") are no keys, whatever they begin with, and are not
// among them.
struct BoardKeys {
  std::vector<Text> Arguments;
};

bool ParamExists(const BoardKeys& keys, std::string_view key);

// The rest of the first matching argument as typed, empty when none
// matches (or when the argument is the key alone).
Text ParamValue(const BoardKeys& keys, std::string_view key);

}  // namespace qdl
