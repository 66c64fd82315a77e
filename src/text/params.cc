/*
 * One scan serves both lookups: its null result becomes false in one, empty text in the other.
 */
#include "text/params.h"

#include "text/text.h"

namespace qdl {

namespace {

// The first argument that begins with key, nullptr for none.
const Text* FindParam(const BoardKeys& keys, std::string_view key) {
  // Every text begins with an empty key, so the first argument would match.
  if (key.empty()) return nullptr;
  for (const Text& argument : keys.Arguments) {
    if (UpperCase(argument).view().starts_with(key)) return &argument;
  }
  return nullptr;
}

}  // namespace

bool ParamExists(const BoardKeys& keys, std::string_view key) { return FindParam(keys, key) != nullptr; }

Text ParamValue(const BoardKeys& keys, std::string_view key) {
  const Text* argument = FindParam(keys, key);
  if (argument == nullptr) return Text();
  // Upper-casing keeps the length, so the key's size fits the argument as typed.
  return Text(argument->view().substr(key.size()));
}

}  // namespace qdl
