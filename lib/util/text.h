#pragma once
// Fixed-capacity, blank-padded text buffers: a std::string whose size() is the capacity.
#include <cstddef>
#include <string>
#include <string_view>

namespace tremo {

// A buffer of `capacity` characters holding `text` (cut to the capacity, padded with blanks).
std::string make_buf(std::string_view text, std::size_t capacity);

// Removes tabs among the content, moves the content to the front and returns its length
// (0 for an all-blank buffer, which is left unchanged).
int trim_c(std::string& buf);
int trim_c(std::string& buf, std::size_t capacity);

// Lower-case letters a..z become upper case; everything else is kept.
void upstr(std::string& buf);

// Tabs among the first n characters become blanks.
void tabs_rmv(std::string& buf, int n);

// The content of a buffer without leading and trailing blanks (a convenience for messages).
std::string trimmed(std::string_view text);

}  // namespace tremo
