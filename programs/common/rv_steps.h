#pragma once
// The frame steps the three RV sweep programs share: after the params file, the params-file
// kappa and the stress lines (rv_after_params); the column head, the preamble and the program's
// labels. A program adds reading its control file and its loops.
#include <string>
#include <string_view>

#include "common/frame.h"
#include "common/rv_control.h"
#include "common/rv_core.h"

namespace tremo {

// `Control` holds kappas, stresses, depth, short_col and col_tag (SweepControl, or the control of
// peakpairs).
template <class Control>
class RvSteps : public FrameSteps {
 public:
  using Labels = std::string (*)(bool short_col, std::string_view col_tag);
  RvSteps(RvEchoes echoes, Labels labels) : echoes_(echoes), labels_(labels) {}

  void after_params(Frame& frame) override {
    rv_after_params(frame.model(), frame.summary(), frame.con.out, c_.kappas, c_.stresses,
                    echoes_);
  }

  void write_column_head(Frame& frame) override {
    write_rv_column_preamble(frame.columns(), frame.names().params, c_.depth);
    frame.columns() << with_method_labels(labels_(c_.short_col, c_.col_tag),
                                          frame.options.rv_method)
                    << '\n';
  }

 protected:
  Control c_;

 private:
  RvEchoes echoes_;
  Labels labels_;
};

}  // namespace tremo
