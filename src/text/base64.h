// Base64 (RFC 4648, with padding), as data: URLs carry bytes.
#pragma once

#include <string>
#include <string_view>

namespace qdl {

std::string Base64(std::string_view bytes);

}  // namespace qdl
