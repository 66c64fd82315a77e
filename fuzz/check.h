// The fuzz targets' check: a property of the program that failed on an
// input is a crash, so that libFuzzer keeps the input and stops.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace qdl::fuzz {

[[noreturn]] inline void CheckFailed(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
  std::abort();
}

}  // namespace qdl::fuzz

#define QDL_FUZZ_CHECK(condition) \
  ((condition) ? (void)0 : ::qdl::fuzz::CheckFailed(#condition, __FILE__, __LINE__))
