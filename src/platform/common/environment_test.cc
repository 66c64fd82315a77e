/*
 * Looks names up in a hand-made environment with a duplicate, a longer name, an entry without "="
 * and an empty value.
 */
#include "platform/common/environment.h"

#include <gtest/gtest.h>

namespace qdl {
namespace {

TEST(Environment, NamesMatchWithoutCaseInStoredOrder) {
  char e1[] = "PATH=/bin";
  char e2[] = "QdlBbs=first";
  char e3[] = "QDLBBS=second";
  char e4[] = "QDLBBSX=longer name";
  char e5[] = "NOVALUE";
  char e6[] = "EMPTY=";
  char* env[] = {e1, e2, e3, e4, e5, e6, nullptr};
  struct Case {
    const char* name;
    const char* value;
  };
  // QdlBbs=first wins by position over the exactly spelled second entry. NOVALUE is no match and
  // EMPTY is one, yet both give an empty text.
  const Case cases[] = {
      {"QDLBBS", "first"}, {"qdlbbs", "first"}, {"QDLBBSX", "longer name"},
      {"QDLBB", ""},       {"NOVALUE", ""},     {"EMPTY", ""},
      {"path", "/bin"},    {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(LookupEnvironment(env, c.name), c.value) << c.name;
}

}  // namespace
}  // namespace qdl
