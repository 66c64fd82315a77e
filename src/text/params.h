// The command line: keyed arguments such as -FROM12 or -N3.
//
// Arguments 1 to N are scanned in order; one matches a key when, upper-cased,
// it begins with the key. Keys are passed in capitals; an empty key matches
// nothing.
#pragma once

#include <string_view>

#include "text/short_string.h"

namespace qdl {

// Argument index (1 to N) as the program sees it: a text, so cut to 255
// bytes; empty past the last.
Text CommandLineArgument(int index);

// The arguments (1 to N) that are the values of the program's own
// options, the page of "--preview PAGE" and the files of "--stats FILE"
// and "--metrics FILE":
// not keys, whatever they begin with, so the scans pass over them. Set
// once at start-up, before the first scan; 0 (the default) for none.
void SetOptionValueArguments(int first, int second = 0, int third = 0);

bool ParamExists(std::string_view key);

// The rest of the first matching argument as typed, empty when none
// matches (or when the argument is the key alone).
Text ParamValue(std::string_view key);

}  // namespace qdl
