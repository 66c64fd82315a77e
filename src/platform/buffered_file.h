// An open file whose bytes are kept in memory until it is closed: what a
// banner is while it is being made, whether Close() then puts it in the
// board (a replacement, writing in place) or on a preview's page. Written
// only; Seek and Truncate act on the bytes kept. ("Held" is the word for
// a file another program holds open.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace qdl {

class BufferedFile : public OsFile {
 public:
  int Read(void* buffer, std::size_t n, std::size_t* got) override;
  int Write(const void* buffer, std::size_t n, std::size_t* put) override;
  int Seek(std::uint64_t position) override;
  int SeekEnd(std::uint64_t* position) override;
  int Size(std::uint64_t* size) override;
  int Truncate(std::uint64_t size) override;
  // Close() is the deriving class's: it sets closed_ and takes bytes_
  // where they go.

 protected:
  std::string bytes_;
  bool closed_ = false;  // every operation then fails with 6

 private:
  std::size_t at_ = 0;
};

}  // namespace qdl
