/*
 * Counts warnings by kind and passes the first ones of each kind to the output stream. Text
 * written to stream() reaches LineBuf, which gathers lines, joins a heading to the line after it
 * and hands the result to warn(). finish() flushes a pending line or heading before it reports the
 * kinds over the limit, so that these are counted too.
 */
#include "run/warning_sink.h"

namespace tremo {

WarningSink::WarningSink(std::ostream& out, long long shown_per_kind)
    : out_(&out), shown_per_kind_(shown_per_kind) {}

void WarningSink::warn(std::string_view kind, std::string_view text) {
  auto it = counts_.find(kind);
  if (it == counts_.end()) it = counts_.emplace(std::string(kind), 0).first;
  // With a limit of 20, the 20th warning is shown and the 21st only counted.
  if (++it->second <= shown_per_kind_) *out_ << text << '\n';
}

long long WarningSink::count(std::string_view text) const {
  const auto it = counts_.find(text);
  return it == counts_.end() ? 0 : it->second;
}

void WarningSink::finish() {
  buf_.flush_line();
  for (const auto& [text, n] : counts_) {
    if (n <= shown_per_kind_) continue;
    const std::size_t first = text.find_first_not_of(' ');
    const std::string_view shown =
        first == std::string::npos ? std::string_view() : std::string_view(text).substr(first);
    *out_ << " The warning \"" << shown << "\" came " << n << " times in all; "
         << n - shown_per_kind_ << " were not shown\n";
  }
  out_->flush();
  counts_.clear();
}

void WarningSink::LineBuf::flush_line() {
  // The line goes first, since it may itself become a heading, which is then sent alone.
  if (!line_.empty()) end_line();
  if (!heading_.empty()) {
    std::string heading;
    heading.swap(heading_);
    sink_.warn(heading);
  }
}

void WarningSink::LineBuf::end_line() {
  std::string line;
  line.swap(line_);
  if (!heading_.empty()) {
    std::string heading;
    heading.swap(heading_);
    // The heading alone is the kind, so cases with different values share one count.
    sink_.warn(heading, heading + '\n' + line);
  } else if (line.size() >= 3 && line.compare(line.size() - 3, 3, " = ") == 0) {
    heading_ = std::move(line);
  } else {
    sink_.warn(line);
  }
}

WarningSink::LineBuf::int_type WarningSink::LineBuf::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  if (ch == '\n') {
    end_line();
  } else {
    line_ += ch;
  }
  return c;
}

std::streamsize WarningSink::LineBuf::xsputn(const char* s, std::streamsize n) {
  for (std::streamsize i = 0; i < n; ++i) overflow(traits_type::to_int_type(s[i]));
  return n;
}

std::ostream& WarningSink::retarget(std::ostream& out) {
  std::ostream& before = *out_;
  out_ = &out;
  return before;
}

}  // namespace tremo
