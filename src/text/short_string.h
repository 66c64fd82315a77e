// The program's one string type: a length byte and up to N bytes of text.
//
// Any byte may appear in the text (the board's files are code page 437 and
// are never converted). Assigning a longer text keeps its first N bytes;
// joining two texts keeps at most 255 bytes. These cuts are behaviour the
// board relies on (fixed-width record fields, 255-byte paths), so every
// assignment and join goes through them.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace qdl {

inline constexpr int kMaxText = 255;

template <int N>
class ShortString {
  static_assert(N >= 1 && N <= kMaxText, "a ShortString holds 1 to 255 bytes");

 public:
  static constexpr int kMax = N;

  // The bytes after the text are never read, so they are not cleared.
  // cppcheck-suppress uninitMemberVar
  ShortString() = default;
  // Copies move the text only, not the unused bytes after it.
  ShortString(const ShortString& s) { Assign(s.view()); }
  ShortString& operator=(const ShortString& s) {
    if (this != &s) Assign(s.view());
    return *this;
  }
  ShortString(std::string_view s) { Assign(s); }              // NOLINT: implicit by design
  ShortString(const char* s) { Assign(std::string_view(s)); }  // NOLINT
  template <int M>
  ShortString(const ShortString<M>& s) { Assign(s.view()); }  // NOLINT

  ShortString& operator=(std::string_view s) {
    Assign(s);
    return *this;
  }
  ShortString& operator=(const char* s) {
    Assign(std::string_view(s));
    return *this;
  }
  template <int M>
  ShortString& operator=(const ShortString<M>& s) {
    Assign(s.view());
    return *this;
  }

  // Appends what fits: the join keeps at most 255 bytes, the assignment
  // back into this string at most N.
  ShortString& operator+=(std::string_view s) {
    const std::size_t room = static_cast<std::size_t>(N) - length_;
    const std::size_t n = s.size() < room ? s.size() : room;
    if (n > 0) std::memcpy(bytes_ + length_, s.data(), n);
    length_ = static_cast<std::uint8_t>(length_ + n);
    return *this;
  }
  ShortString& operator+=(char c) { return *this += std::string_view(&c, 1); }

  int Length() const { return length_; }
  bool empty() const { return length_ == 0; }
  const char* data() const { return bytes_; }
  // The bound restates the invariant length_ <= N for the compiler's sake.
  std::string_view view() const {
    return std::string_view(bytes_, length_ <= N ? length_ : static_cast<std::size_t>(N));
  }
  operator std::string_view() const { return view(); }  // NOLINT

  // 0-based byte access, as unsigned so that bytes above 0x7F compare right.
  std::uint8_t operator[](int i) const { return static_cast<std::uint8_t>(bytes_[i]); }

  // Sets the text from a raw length byte and the bytes after it, as a
  // record stores it; a length byte above N takes the N bytes there are.
  void AssignStored(const std::uint8_t* field) {
    const std::size_t n = field[0] < N ? field[0] : N;
    std::memcpy(bytes_, field + 1, n);
    length_ = static_cast<std::uint8_t>(n);
  }

  template <int M>
  bool operator==(const ShortString<M>& other) const { return view() == other.view(); }
  bool operator==(std::string_view other) const { return view() == other; }
  bool operator==(const char* other) const { return view() == std::string_view(other); }

 private:
  void Assign(std::string_view s) {
    const std::size_t n = s.size() < static_cast<std::size_t>(N) ? s.size() : N;
    // memmove: the source may be this string's own bytes.
    if (n > 0) std::memmove(bytes_, s.data(), n);
    length_ = static_cast<std::uint8_t>(n);
  }

  std::uint8_t length_ = 0;
  char bytes_[N];  // only the first length_ bytes are ever read
};

// A text of the default maximum, 255 bytes.
using Text = ShortString<kMaxText>;

// Joining: the result holds at most 255 bytes; what does not fit is dropped
// from the end.
inline Text Join(std::string_view a, std::string_view b) {
  Text t(a);
  t += b;
  return t;
}
// Joins many as a + b + c ... does, each byte copied once.
inline Text Join(std::initializer_list<std::string_view> parts) {
  Text t;
  for (const std::string_view part : parts) t += part;
  return t;
}
template <int N, int M>
Text operator+(const ShortString<N>& a, const ShortString<M>& b) { return Join(a, b); }
template <int N>
Text operator+(const ShortString<N>& a, std::string_view b) { return Join(a, b); }
template <int N>
Text operator+(const ShortString<N>& a, const char* b) { return Join(a, b); }
template <int N>
Text operator+(std::string_view a, const ShortString<N>& b) { return Join(a, b); }
template <int N>
Text operator+(const char* a, const ShortString<N>& b) { return Join(a, b); }
template <int N>
Text operator+(const ShortString<N>& a, char b) { return Join(a, std::string_view(&b, 1)); }

}  // namespace qdl
