#pragma once
// Where the numerical routines' warnings go during a run. The first kShownPerKind warnings of
// each kind (the same text) are passed on to the output stream, one line each; later ones are
// only counted, and finish() writes one line per kind that was cut short:
//   " The warning "stepsize underflow in rkqs" came 20000000 times in all; 19999980 were not shown"
// A routine writes a warning either by warn() or as a line on stream(). On stream(), a line that
// ends in " = " heads the values on the line after it: the two lines are one warning, of the
// kind of the heading (" In drms_dex_f, m is out of range: m, j,  m4kw12osc = " and the values
// of one case).
#include <cstddef>
#include <map>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace tremo {

class WarningSink {
 public:
  static constexpr long long kShownPerKind = 20;

  explicit WarningSink(std::ostream& out, long long shown_per_kind = kShownPerKind);
  WarningSink(const WarningSink&) = delete;
  WarningSink& operator=(const WarningSink&) = delete;

  // One warning: its text without the line end.
  void warn(std::string_view text) { warn(text, text); }
  // One warning of the kind `kind`, shown as `text` (its lines without the last line end).
  void warn(std::string_view kind, std::string_view text);
  // A stream whose every line is one warning.
  std::ostream& stream() { return stream_; }
  // The count lines of the kinds that were cut short; the counts start again.
  void finish();

  long long count(std::string_view text) const;  // warnings of that kind so far

  // Where the shown warnings and the count lines go from now on; returns the stream they went
  // to. (A run whose console streams are redirected while its cases are evaluated writes the
  // warnings it passes on to the console's own buffer.)
  std::ostream& retarget(std::ostream& out);

 private:
  class LineBuf : public std::streambuf {
   public:
    explicit LineBuf(WarningSink& sink) : sink_(sink) {}
    void flush_line();

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

   private:
    void end_line();
    WarningSink& sink_;
    std::string line_;
    std::string heading_;  // a line ending in " = ", waiting for its values
  };

  std::ostream* out_;
  long long shown_per_kind_;
  std::map<std::string, long long, std::less<>> counts_;
  LineBuf buf_{*this};
  std::ostream stream_{&buf_};
};

}  // namespace tremo
