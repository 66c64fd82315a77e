// The backend's tests: the Win32 platform of this process and a temporary
// directory, removed at the end, for its files.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "board_builder.h"
#include "platform/system.h"

namespace qdl::win32 {

class Win32Test : public ::testing::Test {
 protected:
  ~Win32Test() override { qdl::testing::RemoveTree(dir_); }

  std::string Path(std::string_view name) const { return dir_ + "\\" + std::string(name); }

  std::string dir_ = qdl::testing::MakeTempDir("qdl-win32");
  char arg0_[8] = "qdlbanr";
  char* argv_[2] = {arg0_, nullptr};
  std::unique_ptr<Platform> platform_ = MakeSystemPlatform(1, argv_);
};

}  // namespace qdl::win32
