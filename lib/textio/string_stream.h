#pragma once
// An output stream into a string that keeps its capacity when cleared, so that a buffer reused
// from one item of a run to the next stops allocating once it has grown.
#include <ostream>
#include <streambuf>
#include <string>
#include <utility>

namespace tremo {

class StringBuffer : public std::streambuf {
 public:
  const std::string& text() const { return text_; }
  void clear() { text_.clear(); }

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) text_.push_back(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    text_.append(s, static_cast<std::size_t>(n));
    return n;
  }

 private:
  std::string text_;
};

class StringStream : public std::ostream {
 public:
  StringStream() : std::ostream(nullptr) { rdbuf(&buffer_); }
  StringStream(StringStream&& other) : std::ostream(nullptr), buffer_(std::move(other.buffer_)) {
    rdbuf(&buffer_);
  }
  StringStream(const StringStream&) = delete;
  StringStream& operator=(const StringStream&) = delete;

  const std::string& text() const { return buffer_.text(); }
  void clear_text() {
    buffer_.clear();
    clear();
  }
  // Appends the text to `out` (a stream buffer of a file or of the console).
  void copy_to(std::streambuf& out) const {
    out.sputn(text().data(), static_cast<std::streamsize>(text().size()));
  }

 private:
  StringBuffer buffer_;
};

}  // namespace tremo
