#pragma once
// Points the frame's summary file and console streams at buffers while a loop run on several
// threads writes the lines of one case, so that a writer can emit them in loop order; puts the
// files and the console back when it ends.
#include <ostream>

#include "common/frame.h"
#include "textio/string_stream.h"

namespace tremo {

class FrameRedirect {
 public:
  explicit FrameRedirect(Frame& frame)
      : frame_(frame), sum_(frame.summary().rdbuf()), out_(frame.con.out.rdbuf()),
        err_(frame.con.err.rdbuf()) {}
  ~FrameRedirect() {
    static_cast<std::ostream&>(frame_.summary()).rdbuf(sum_);
    frame_.con.out.rdbuf(out_);
    frame_.con.err.rdbuf(err_);
  }
  FrameRedirect(const FrameRedirect&) = delete;
  FrameRedirect& operator=(const FrameRedirect&) = delete;

  void to(StringStream& sum, StringStream& out, StringStream& err) {
    static_cast<std::ostream&>(frame_.summary()).rdbuf(sum.rdbuf());
    frame_.con.out.rdbuf(out.rdbuf());
    frame_.con.err.rdbuf(err.rdbuf());
  }

 private:
  Frame& frame_;
  std::streambuf* sum_;
  std::streambuf* out_;
  std::streambuf* err_;
};

}  // namespace tremo
