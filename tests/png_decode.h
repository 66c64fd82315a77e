// Decoding PNG pictures in the tests (libpng), to check their pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "view/vga_palette.h"

namespace qdl::testing {

struct DecodedPng {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // empty when the bytes are no PNG
  Rgb At(int x, int y) const;
};

DecodedPng DecodePng(const std::string& bytes);

}  // namespace qdl::testing
