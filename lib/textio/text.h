#pragma once
// Fixed-capacity, blank-padded text buffers: a std::string whose size() is the capacity.
#include <cstddef>
#include <string>
#include <string_view>

namespace tremo {

// A buffer of `capacity` characters holding `text` (cut to the capacity, padded with blanks).
std::string make_buf(std::string_view text, std::size_t capacity);

// Turns the tabs among the content into blanks, moves the content (from its first to its last
// non-blank character) to the front, blanks the positions after it and returns its length
// (0 for an all-blank buffer, which is left unchanged). The second form first makes the buffer
// exactly `capacity` characters long (cut, or padded with blanks).
int trim_c(std::string& buf);
int trim_c(std::string& buf, std::size_t capacity);

// Lower-case letters a..z become upper case; everything else is kept.
void upstr(std::string& buf);

// Tabs among the first n characters become blanks.
void tabs_rmv(std::string& buf, int n);

// The content of a buffer without leading and trailing blanks (a convenience for messages).
std::string trimmed(std::string_view text);

// A token as a message quotes it: in double quotes, at most its first kQuotedTokenChars
// characters (then "…"), each byte outside the printable ASCII range shown as \xNN, so that any
// input gives one readable line.
inline constexpr std::size_t kQuotedTokenChars = 40;
std::string quote_token(std::string_view token);

}  // namespace tremo
