/*
 * Edits blank-padded buffers in place, with the string's size as their capacity, and renders
 * tokens for messages. Trimming replaces tabs through tabs_rmv before it looks for the first
 * non-blank, then shifts the content forward without changing the size.
 */
#include "textio/text.h"

#include <algorithm>

namespace tremo {

std::string make_buf(std::string_view text, std::size_t capacity) {
  std::string buf(capacity, ' ');
  // Equal counts are removed and inserted, so the size stays at the capacity.
  buf.replace(0, std::min(text.size(), capacity), text.substr(0, capacity));
  return buf;
}

int trim_c(std::string& buf) {
  // Length of the content without trailing blanks; an all-blank buffer is left as it is.
  const std::size_t last = buf.find_last_not_of(' ');
  if (last == std::string::npos) return 0;
  const std::size_t len = last + 1;

  // The last non-blank may itself be a tab, so the end is searched again below: "\tab\t " has len
  // 4 but count 2.
  tabs_rmv(buf, static_cast<int>(len));

  const std::size_t first = buf.find_first_not_of(' ');
  if (first == std::string::npos || first >= len) return 0;  // only tabs: now all blanks
  const std::size_t end = buf.find_last_not_of(' ', len - 1);
  const std::size_t count = end - first + 1;

  const std::string content = buf.substr(first, count);  // a copy: the ranges may overlap
  buf.replace(0, count, content);
  // Clears what the shift left behind; from len on the buffer is already blank.
  std::fill(buf.begin() + static_cast<std::ptrdiff_t>(count),
            buf.begin() + static_cast<std::ptrdiff_t>(len), ' ');
  return static_cast<int>(count);
}

int trim_c(std::string& buf, std::size_t capacity) {
  buf.resize(capacity, ' ');
  return trim_c(buf);
}

void upstr(std::string& buf) {
  for (char& c : buf) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
}

void tabs_rmv(std::string& buf, int n) {
  if (n <= 0) return;
  const std::size_t stop = std::min(buf.size(), static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < stop; ++i) {
    if (buf[i] == '\t') buf[i] = ' ';
  }
}

// Strips blanks only: unlike in trim_c, a tab at either end counts as content.
std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string quote_token(std::string_view token) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::string_view shown = token.substr(0, kQuotedTokenChars);
  std::string text = "\"";
  for (const char ch : shown) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F) {
      text += ch;
    } else {
      text += "\\x";
      // High digit first, so a tab gives \x09; the unsigned value keeps the index within 0..15.
      text += kHex[c >> 4];
      text += kHex[c & 0xF];
    }
  }
  if (shown.size() < token.size()) text += "\xE2\x80\xA6";  // an ellipsis (UTF-8): it goes on
  text += '"';
  return text;
}

}  // namespace tremo
